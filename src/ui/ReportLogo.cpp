/*
 * Prepares report logos and reports how writing a PDF ended. A source picture is loaded according
 * to its extension and then scaled into a fixed white 240 x 128 image, anchored at the top left.
 * tellDocumentOutcome turns a PdfOutcome into prompt messages: an error on failure, otherwise one
 * notice per left-out logo before the written-file notice.
 */
#include "ui/ReportLogo.h"

#include "core/Language.h"
#include "core/SaveFile.h"
#include "ui/FileShown.h"
#include "ui/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace kzr::ui {

namespace {
constexpr int LogoWidth = 240;
constexpr int LogoHeight = 128;

// Nearest integer, halves to the even neighbour.
int roundEven(double value)
{
    return int(std::nearbyint(value));
}
} // namespace

QImage MakeReportLogo(const QImage &source)
{
    QImage logo(LogoWidth, LogoHeight, QImage::Format_RGB32);
    logo.fill(Qt::white);
    const int w = source.width(), h = source.height();
    // An empty source gives the blank white logo.
    if (w < 1 || h < 1)
        return logo;
    // The smaller scale factor wins so that the whole picture fits. A 480 x 128 source compares
    // 0.5 against 1.0, giving a 240 x 64 target; a 100 x 200 source compares 2.4 against 0.64,
    // giving 64 x 128.
    const QRect target = double(LogoWidth) / w < double(LogoHeight) / h
                             ? QRect(0, 0, LogoWidth, roundEven(double(h) * LogoWidth / w))
                             : QRect(0, 0, roundEven(double(w) * LogoHeight / h), LogoHeight);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, source);
    return logo;
}

QImage LoadBMPorPng(const QString &fileName)
{
    // Only a .png extension, in any case, selects PNG; every other name is read as BMP.
    const bool png = ("." + QFileInfo(fileName).suffix()).toUpper() == ".PNG";
    return QImage(fileName, png ? "PNG" : "BMP");
}

bool LoadLogoSource(const QString &fileName, QImage *source)
{
    const QString extension = "." + QFileInfo(fileName).suffix().toLower();
    if (extension == ".jpg" || extension == ".jpeg")
        *source = QImage(fileName, "JPG");
    else if (extension == ".bmp" || extension == ".png")
        *source = LoadBMPorPng(fileName);
    else {
        *source = QImage();
        // An unknown extension does not count as a failure: the source is cleared and true is
        // returned.
        return true;
    }
    return !source->isNull();
}

void tellDocumentOutcome(QWidget *parent, const kzr::reports::PdfOutcome &outcome)
{
    // A failed write is shown as an error, and nothing more is reported.
    if (!outcome.ok()) {
        prompt().error(parent, MessageTitle,
                       kzr::core::saveFailedMessage(outcome.path, outcome.error));
        return;
    }
    for (const QString &logo : outcome.leftOut)
        prompt().information(
            parent, MessageTitle,
            GetLanguageString(IndexOf("SAVING") + 2)
                .arg(QDir::toNativeSeparators(logo), QDir::toNativeSeparators(outcome.path)));
    tellFileWritten(parent, outcome.path, outcome.shown ? FileShown::Written : FileShown::NotShown);
}

} // namespace kzr::ui
