#pragma once

#include <QRect>
#include <QSize>

namespace kzr::ui {

// Windows are designed in pixels at 100 %. On a screen too small for the design they are drawn
// smaller, but never below MinimumDesignScale, where texts and rows stay readable; panels that
// can give up space (lists) take what is left.
inline constexpr double MinimumDesignScale = 0.65;
// What a window's title bar and borders take of the screen's available height.
inline constexpr int WindowFrameAllowance = 40;

// The factor for a design of `design` client pixels on a screen whose available area is
// `available`: 1 where the design fits, else the largest that fits, at least MinimumDesignScale.
double designScale(QSize design, QSize available);
// `pixels` of the design at `scale`, rounded.
int scaledPixels(int pixels, double scale);
// The client size a window of that design starts with: the design, bounded by the available
// area less the window frame.
QSize startClientSize(QSize design, QSize available);
// Where a window's frame goes on a screen whose available area is `available`: no larger than
// that area, and moved the least so that it lies wholly within it.
QRect frameWithin(const QRect &frame, const QRect &available);

} // namespace kzr::ui
