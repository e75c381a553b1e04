#include "core/Ansi.h"

#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {
constexpr const char *CodePage = "windows-1252";
}

QString fromAnsi(QByteArrayView bytes)
{
    QStringDecoder decoder(CodePage);
    return decoder.decode(bytes);
}

QByteArray toAnsi(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    // The encoder gives SUB (0x1A) for most characters it cannot map but drops others without a
    // trace (ignorable ones such as U+034F), so each character is encoded on its own: every one
    // gives exactly one byte and the text keeps its length.
    QStringEncoder encoder(CodePage);
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            bytes += char(c);
            continue;
        }
        const QByteArray one = encoder.encode(QString::fromUcs4(&c, 1));
        bytes += one.size() == 1 && one[0] != '\x1a' ? one[0] : '?';
    }
    return bytes;
}

namespace kzr::core {

bool fitsAnsi(const QString &text)
{
    return fromAnsi(toAnsi(text)) == text;
}

} // namespace kzr::core
