// A logo file of any content, embedded in a one-page document: what the image decoder reads
// whole goes to libharu as it stands, the rest is left out, so whatever the file holds must end
// in a document or a reason.

#include "Check.h"
#include "reports/PdfDocument.h"

#include <QFile>
#include <QTemporaryDir>

using namespace kzr::reports;

namespace {

using kzr::fuzz::require;

const QString &LogoFile()
{
    static QTemporaryDir folder;
    static const QString file = folder.path() + QStringLiteral("/SORVILOGO.jpg");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(LogoFile());
    require(file.open(QIODevice::WriteOnly) &&
                file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size),
            "the logo file is written", file.errorString());
    file.close();

    const QString fuzz = QStringLiteral("fuzz");
    PdfDocument pdf({fuzz, fuzz, fuzz, fuzz});
    pdf.addPage();
    const int logo = pdf.jpegFile(LogoFile());
    pdf.image(logo, 450, 24, 120, 64);
    const QByteArray document = pdf.finish();
    require(logo >= 0 || pdf.failed() || pdf.leftOut() == QStringList{LogoFile()},
            "a logo is embedded, left out or the document fails");
    require(pdf.failed() ? document.isEmpty() && !pdf.error().isEmpty()
                         : document.startsWith("%PDF-"),
            "a document or a reason", pdf.error());
    return 0;
}
