/*
 * Looks up SERVICE texts by their offset from the section's index, turns a raw instrument command
 * into the form its log shows, and asks the user before a certificate whose verdict is not valid
 * gets written, with No as the default answer.
 */
#include "ui/ServiceTexts.h"

#include "core/Language.h"
#include "ui/Prompt.h"

using namespace kzr::core;
using kzr::reports::CertificateVerdict;

namespace kzr::ui {

QString serviceText(int entry)
{
    return GetLanguageString(IndexOf("SERVICE") + entry);
}

QString commandText(const QByteArray &command)
{
    // Every ESC character is removed first; trimming then drops the surrounding whitespace,
    // including the CR LF line end.
    return QString::fromLatin1(command).remove(QChar(0x1B)).trimmed();
}

bool confirmCertificate(QWidget *parent, const CertificateVerdict &verdict)
{
    switch (verdict.kind()) {
    case CertificateVerdict::Kind::Valid:
        return true;
    case CertificateVerdict::Kind::Failed:
        return prompt().question(parent, MessageTitle,
                                 serviceText(NotPassedText).arg(verdict.failed).arg(verdict.rows),
                                 Prompt::Default::No);
    case CertificateVerdict::Kind::ReadingsMissing:
        break;
    }
    // Reached by ReadingsMissing, and by any kind the switch does not name.
    return prompt().question(
        parent, MessageTitle,
        serviceText(ReadingsMissingText).arg(verdict.missing).arg(verdict.rows),
        Prompt::Default::No);
}

} // namespace kzr::ui
