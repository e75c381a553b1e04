#pragma once

#include "reports/CreatePDF.h"

#include <QByteArray>
#include <QString>

class QWidget;

// What the service windows (density calibration, device matching) say, from the SERVICE section.
namespace kzr::ui {

enum ServiceText {
    StepNotConfirmedText = 1,
    CertifyAfterFailedConfigText,
    NotPassedText,
    ReadingsMissingText,
    ReadingsLoadedText,
    NoReferenceToSaveText,
    ReplaceSetText,
    ReferencesLeftOutText,
    WriteTableCaption,
    WriteTableHint,
};

QString serviceText(int entry);

// A command as the instrument's log shows it: without ESC and the line end ("EP 3001E 126C").
QString commandText(const QByteArray &command);

// Before a certificate without validity is written, the user hears why and decides; true to
// write (always for a valid verdict).
bool confirmCertificate(QWidget *parent, const kzr::reports::CertificateVerdict &verdict);

} // namespace kzr::ui
