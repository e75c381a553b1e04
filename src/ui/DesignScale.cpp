/*
 * Scale helpers that fit windows designed at 100 % onto the available screen area and keep window
 * frames within it.
 */
#include "ui/DesignScale.h"

#include <QtGlobal>
#include <algorithm>

namespace kzr::ui {

double designScale(QSize design, QSize available)
{
    // Worked example: design 1000×800 on 1280×700 gives width 1.28 and height (700 − 40) / 800 =
    // 0.825, so 0.825 is used; a value above 1 becomes 1 and one below 0.65 becomes 0.65.
    const double fit =
        std::min(double(available.width()) / design.width(),
                 double(available.height() - WindowFrameAllowance) / design.height());
    return std::clamp(fit, MinimumDesignScale, 1.0);
}

int scaledPixels(int pixels, double scale)
{
    return qRound(pixels * scale);
}

QSize startClientSize(QSize design, QSize available)
{
    return design.boundedTo(available - QSize(0, WindowFrameAllowance));
}

QRect frameWithin(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    // QRect::right() is inclusive, hence the + 1; for an area from 0 to 1919 and a width of 800, x
    // is clamped to at most 1120.
    const int x = std::clamp(frame.x(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(frame.y(), available.top(), available.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

} // namespace kzr::ui
