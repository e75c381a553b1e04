#pragma once

#include "reports/CreatePDF.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace kzr::ui {

// The custom report logo: any picture fitted, aspect kept, into the top-left corner of a white
// 240 x 128 image.
QImage MakeReportLogo(const QImage &source);

// A PNG (by its extension in capitals) or else a Windows bitmap.
QImage LoadBMPorPng(const QString &fileName);

// The picture chosen as logo source by its extension: ".jpg"/".jpeg" as JPEG, ".bmp"/".png"
// through LoadBMPorPng, any other extension an empty picture. False when the file cannot be
// read as the kind its extension names.
bool LoadLogoSource(const QString &fileName, QImage *source);

// Tells the user how writing a PDF document ended: why it was not written (the file and the
// reason), or which logo files it had to leave out, and where it was written.
void tellDocumentOutcome(QWidget *parent, const kzr::reports::PdfOutcome &outcome);

} // namespace kzr::ui
