#pragma once

#include "reports/CreatePDF.h"

#include <QAbstractButton>
#include <QProcess>
#include <QString>
#include <QStringList>

// Clicks a CERTIFY button and reads the document it opened back with pdftotext (-layout).
// `file` gets the opened file; the text is empty when no single document was opened.
inline QString certifyAndRead(QAbstractButton *certify, QString *file)
{
    QStringList opened;
    kzr::reports::setDocumentOpener([&](const QString &name) { opened << name; });
    certify->click();
    kzr::reports::setDocumentOpener({});
    if (opened.size() != 1)
        return {};
    *file = opened.first();
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", *file, "-"});
    pdftotext.waitForFinished();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
