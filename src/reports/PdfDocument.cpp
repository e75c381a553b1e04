/*
 * Builds a PDF through libharu, whose functions are looked up in a shared library on first use, so
 * a missing library becomes the document's failure through open(). Doc keeps libharu's handles,
 * its first reported error and a mirror of the page's text state; each drawing call first asks
 * drawing(), which turns that error into the kept failure and makes every later call return at
 * once. Texts run inside one open text object that endText() closes before lines, pictures, a new
 * page or finish(). Pictures are embedded once and placed by index, and finish() saves into
 * libharu's memory stream and copies it out.
 */
#include "reports/PdfDocument.h"

#include "core/LazyLibrary.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QList>

#include <hpdf.h>

namespace kzr::reports {

namespace {

core::LazyLibrary &haru()
{
    static core::LazyLibrary library("libhpdf-2.3.0.so");
    return library;
}

// Calls the named libharu function through the lazily loaded library with the given arguments.
#define HARU(name, ...) KZR_LAZY(haru(), name)(__VA_ARGS__)

// Debian's fonts-crosextra-carlito.
const char *const FontFiles[] = {"/usr/share/fonts/truetype/crosextra/Carlito-Regular.ttf",
                                 "/usr/share/fonts/truetype/crosextra/Carlito-Bold.ttf"};

constexpr int JpegQuality = 90;

float channel(int value)
{
    // Qt's 0 to 255 channel as libharu's 0 to 1 colour value: 255 gives 1.0, 51 gives 0.2.
    return float(value) / 255.0f;
}

} // namespace

struct PdfDocument::Doc
{
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;
    // Index 0 holds the regular font, index 1 the bold one, as text() picks them.
    HPDF_Font fonts[2] = {};
    QList<HPDF_Image> images;
    // libharu's first complaint.
    HPDF_STATUS error = HPDF_OK;
    // libharu's secondary code for the first error, shown beside it by drawing().
    HPDF_STATUS detail = HPDF_OK;

    PdfFont font = PdfFont::Regular;
    double size = 12;
    QColor color = Qt::black;
    // What the page's text state holds; a new page starts without a font, in black.
    bool inText = false;
    HPDF_Font pageFont = nullptr;
    double pageSize = 0;
    QColor pageColor = Qt::black;

    // Registered with HPDF_New with the Doc as user data; later errors never overwrite the first.
    static void onError(HPDF_STATUS error, HPDF_STATUS detail, void *data)
    {
        auto *doc = static_cast<Doc *>(data);
        if (doc->error == HPDF_OK) {
            doc->error = error;
            doc->detail = detail;
        }
    }
};

PdfDocument::PdfDocument(const PdfInfo &info) : m_doc(std::make_unique<Doc>())
{
    if (QString missing; !haru().open(&missing)) {
        fail(missing);
        return;
    }
    m_doc->pdf = HARU(HPDF_New, &Doc::onError, m_doc.get());
    if (!m_doc->pdf) {
        fail(QStringLiteral("the PDF writer could not start"));
        return;
    }
    // Only the embedded fonts are compressed; page contents stay readable.
    HARU(HPDF_SetCompressionMode, m_doc->pdf, HPDF_COMP_METADATA);
    // The information entries go in before any encoder exists, so they are plain literals.
    const std::pair<HPDF_InfoType, QString> entries[] = {{HPDF_INFO_AUTHOR, info.author},
                                                         {HPDF_INFO_TITLE, info.title},
                                                         {HPDF_INFO_SUBJECT, info.subject},
                                                         {HPDF_INFO_KEYWORDS, info.keywords}};
    for (const auto &[type, value] : entries)
        HARU(HPDF_SetInfoAttr, m_doc->pdf, type, value.toUtf8().constData());
    // Needed before the fonts are fetched below with the "UTF-8" encoding.
    HARU(HPDF_UseUTFEncodings, m_doc->pdf);
    // The loop stops once anything has failed, so the bold font is not tried after the regular one
    // failed.
    for (int i = 0; i < 2 && drawing(); ++i) {
        if (!QFileInfo(FontFiles[i]).isReadable()) {
            fail(QStringLiteral("the font %1 cannot be read").arg(FontFiles[i]));
            return;
        }
        // HPDF_TRUE embeds the font's data in the file.
        const char *name = HARU(HPDF_LoadTTFontFromFile, m_doc->pdf, FontFiles[i], HPDF_TRUE);
        if (name)
            m_doc->fonts[i] = HARU(HPDF_GetFont, m_doc->pdf, name, "UTF-8");
    }
}

PdfDocument::~PdfDocument()
{
    // pdf stays null when the library or HPDF_New failed; the document's fonts and images are
    // released with it.
    if (m_doc->pdf)
        HARU(HPDF_Free, m_doc->pdf);
}

void PdfDocument::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
}

bool PdfDocument::drawing()
{
    // The code is shown as four hex digits: an error 0x15 reads "0x0015".
    if (m_doc->error != HPDF_OK)
        fail(QStringLiteral("the PDF writer reported error 0x%1 (detail %2)")
                 .arg(uint(m_doc->error), 4, 16, QLatin1Char('0'))
                 .arg(uint(m_doc->detail)));
    return m_error.isEmpty();
}

void PdfDocument::endText()
{
    if (m_doc->inText && drawing())
        HARU(HPDF_Page_EndText, m_doc->page);
    // Cleared even after a failure, so a later call never ends a text object twice.
    m_doc->inText = false;
}

void PdfDocument::addPage()
{
    endText();
    if (!drawing())
        return;
    // The new page becomes the target of every drawing call; its size is A4 in points.
    m_doc->page = HARU(HPDF_AddPage, m_doc->pdf);
    HARU(HPDF_Page_SetWidth, m_doc->page, PageWidth);
    HARU(HPDF_Page_SetHeight, m_doc->page, PageHeight);
    // A new page's text state has no font and a black fill, so the mirrors start there and the
    // first text sets what it needs.
    m_doc->pageFont = nullptr;
    m_doc->pageColor = Qt::black;
}

void PdfDocument::setFont(PdfFont font, double size)
{
    // Only recorded; text() applies it to the page when a text is drawn.
    m_doc->font = font;
    m_doc->size = size;
}

void PdfDocument::setTextColor(const QColor &color)
{
    m_doc->color = color;
}

void PdfDocument::text(double x, double y, const QString &text)
{
    if (text.isEmpty() || !drawing())
        return;
    Doc &d = *m_doc;
    // One text object holds the texts in a row; font and colour are set only when they change.
    if (!d.inText) {
        HARU(HPDF_Page_BeginText, d.page);
        d.inText = true;
    }
    HPDF_Font font = d.fonts[d.font == PdfFont::Bold ? 1 : 0];
    if (font != d.pageFont || d.size != d.pageSize) {
        HARU(HPDF_Page_SetFontAndSize, d.page, font, HPDF_REAL(d.size));
        d.pageFont = font;
        d.pageSize = d.size;
    }
    if (d.color != d.pageColor) {
        HARU(HPDF_Page_SetRGBFill, d.page, channel(d.color.red()), channel(d.color.green()),
             channel(d.color.blue()));
        d.pageColor = d.color;
    }
    // PDF's y grows upward from the bottom edge and TextOut places the baseline: y 100 at size 12
    // gives 842 - 100 - 12 = 730.
    HARU(HPDF_Page_TextOut, d.page, HPDF_REAL(x), HPDF_REAL(PageHeight - y - d.size),
         text.toUtf8().constData());
}

void PdfDocument::horizontalLine(double x0, double x1, double y, double width, const QColor &color)
{
    // Path operators are not allowed inside a text object, so it is closed first.
    endText();
    if (!drawing())
        return;
    HPDF_Page page = m_doc->page;
    HARU(HPDF_Page_SetRGBStroke, page, channel(color.red()), channel(color.green()),
         channel(color.blue()));
    HARU(HPDF_Page_SetLineWidth, page, HPDF_REAL(width));
    // A line at y 50 from the top lies at 792 in PDF's upward coordinates.
    HARU(HPDF_Page_MoveTo, page, HPDF_REAL(x0), HPDF_REAL(PageHeight - y));
    HARU(HPDF_Page_LineTo, page, HPDF_REAL(x1), HPDF_REAL(PageHeight - y));
    HARU(HPDF_Page_Stroke, page);
}

int PdfDocument::addJpeg(const QByteArray &jpeg, const QString &what)
{
    if (!drawing())
        return -1;
    HPDF_Image image =
        HARU(HPDF_LoadJpegImageFromMem, m_doc->pdf,
             reinterpret_cast<const HPDF_BYTE *>(jpeg.constData()), HPDF_UINT(jpeg.size()));
    // A null handle and an error recorded during the call both count as failure.
    if (!image || m_doc->error != HPDF_OK) {
        fail(QStringLiteral("%1 is not a JPEG picture the PDF writer can read").arg(what));
        return -1;
    }
    m_doc->images.append(image);
    // The index into images is what image() takes: the first picture embedded is 0.
    return int(m_doc->images.size()) - 1;
}

int PdfDocument::jpegFile(const QString &path)
{
    // Paths seen before return their index, -1 for a left-out file too, so each file is decoded
    // once and listed in leftOut() once.
    if (const auto known = m_files.constFind(path); known != m_files.constEnd())
        return *known;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file fails the whole document, unlike one that cannot be decoded.
        fail(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
        return -1;
    }
    const QByteArray jpeg = file.readAll();
    // The decoder refuses what libharu would take blindly and a viewer could not show.
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    // The whole picture is decoded only to test it; the PDF embeds the file's own bytes.
    if (QImage probe; !reader.read(&probe)) {
        m_leftOut.append(path);
        m_files.insert(path, -1);
        return -1;
    }
    const int id = addJpeg(jpeg, path);
    if (id >= 0)
        m_files.insert(path, id);
    return id;
}

int PdfDocument::picture(const QImage &image)
{
    if (!drawing())
        return -1;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(JpegQuality);
    // Huffman tables fitted to the picture: a one-colour patch needs far fewer bytes.
    writer.setOptimizedWrite(true);
    if (!writer.write(image)) {
        fail(QStringLiteral("a picture could not be encoded: %1").arg(writer.errorString()));
        return -1;
    }
    return addJpeg(jpeg, QStringLiteral("an encoded picture"));
}

int PdfDocument::swatch(const QColor &color, int size)
{
    // rgb() drops the alpha channel, so colours that differ only in transparency share one swatch.
    const QPair<QRgb, int> key(color.rgb(), size);
    if (const auto known = m_swatches.constFind(key); known != m_swatches.constEnd())
        return *known;
    QImage bitmap(size, size, QImage::Format_RGB32);
    bitmap.fill(color);
    const int id = picture(bitmap);
    if (id >= 0)
        m_swatches.insert(key, id);
    return id;
}

void PdfDocument::image(int picture, double x, double y, double width, double height)
{
    endText();
    // An index of -1 from a failed or left-out picture is ignored, as is any index never handed
    // out.
    if (picture < 0 || picture >= m_doc->images.size() || !drawing())
        return;
    // libharu places the lower-left corner: top y 100 and height 40 give 842 - 100 - 40 = 702.
    HARU(HPDF_Page_DrawImage, m_doc->page, m_doc->images[picture], HPDF_REAL(x),
         HPDF_REAL(PageHeight - y - height), HPDF_REAL(width), HPDF_REAL(height));
}

QByteArray PdfDocument::finish()
{
    endText();
    if (!drawing())
        return {};
    // The file is first written into libharu's own memory stream.
    if (HARU(HPDF_SaveToStream, m_doc->pdf) != HPDF_OK || !drawing())
        return {};
    // ReadFromStream sets size to the bytes it actually read, and the array is cut to that.
    QByteArray bytes(qsizetype(HARU(HPDF_GetStreamSize, m_doc->pdf)), Qt::Uninitialized);
    HPDF_UINT32 size = HPDF_UINT32(bytes.size());
    HARU(HPDF_ReadFromStream, m_doc->pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &size);
    if (!drawing())
        return {};
    bytes.truncate(size);
    return bytes;
}

} // namespace kzr::reports
