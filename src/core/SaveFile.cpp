#include "core/SaveFile.h"

#include "core/LanguageTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kzr::core {

QString saveFile(const QString &path, const std::function<bool(QIODevice &out)> &write)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!write(file)) {
        // A writer that gave up without a device error (an image encoder) has no text of its own.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : languageText(LanguageText::ContentNotWritten);
        file.cancelWriting();
        return reason;
    }
    // Content smaller than the device's buffer is written only by a flush, and a flush that
    // fails inside commit() is not reported by it: the empty temporary would replace the file.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString unusedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base = path.left(path.size() - suffix.size());
    QString candidate = path;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + suffix;
    return candidate;
}

QString saveFile(const QString &path, const QByteArray &bytes)
{
    return saveFile(path, [&bytes](QIODevice &out) { return out.write(bytes) == bytes.size(); });
}

QString saveFailedMessage(const QString &path, const QString &reason)
{
    return languageText(LanguageText::SaveFailed).arg(QDir::toNativeSeparators(path), reason);
}

} // namespace kzr::core
