#include "core/Ansi.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char *CodePage = "windows-1252";
}

QString FromAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder(CodePage);
    return decoder.decode(bytes);
}

QByteArray ToAnsi(const QString &text)
{
    // The encoder substitutes SUB (0x1A) for characters it cannot map; a genuine U+001A in the
    // text must stay SUB, so only the pieces between those characters are patched.
    QStringEncoder encoder(CodePage);
    QByteArray bytes;
    const QList<QStringView> pieces = QStringView(text).split(QChar(0x1A));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            bytes += '\x1a';
        QByteArray piece = encoder.encode(pieces[i]);
        bytes += piece.replace('\x1a', '?');
    }
    return bytes;
}

namespace kzr::core {

bool fitsAnsi(const QString &text)
{
    QStringEncoder encoder(CodePage);
    const QByteArray bytes = encoder.encode(text); // encodes only when converted
    return !encoder.hasError();
}

} // namespace kzr::core
