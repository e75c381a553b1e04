#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <memory>

namespace kzr::reports {

// What the document information dictionary says about a document.
struct PdfInfo
{
    QString author;
    QString title;
    QString subject;
    QString keywords;
};

enum class PdfFont { Regular, Bold };

// An A4 document built page by page with libharu, in the reports' page geometry: positions are
// points from the top-left corner of the page with y growing downwards, and a text's y is the top
// of its line (its baseline lies one font size lower). Texts are Unicode, in Carlito (the metric
// twin of Calibri) embedded as TrueType. Content streams stay uncompressed.
//
// The first failure (a font or picture that cannot be read, any error libharu reports) is kept;
// every later call does nothing and finish() returns no document.
class PdfDocument
{
public:
    static constexpr double PageWidth = 595;
    static constexpr double PageHeight = 842;

    explicit PdfDocument(const PdfInfo &info);
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Starts a page; the drawing calls below go to the last page started.
    void addPage();

    void setFont(PdfFont font, double size);
    // The colour of the texts that follow.
    void setTextColor(const QColor &color);
    void text(double x, double y, const QString &text);
    // A straight stroke from (x0, y) to (x1, y).
    void horizontalLine(double x0, double x1, double y, double width, const QColor &color);

    // Pictures, embedded once each and placed as often as needed; -1 after a failure.
    // A JPEG file as it stands, read once per path. A file that the image decoder cannot read
    // whole (damaged, of absurd size, a kind of JPEG viewers cannot show) is left out: -1,
    // and its path goes to leftOut(); the document goes on.
    int jpegFile(const QString &path);
    QStringList leftOut() const { return m_leftOut; }
    // A raster picture, encoded as JPEG.
    int picture(const QImage &image);
    // A bitmap of size x size pixels filled with one colour, one per colour and size.
    int swatch(const QColor &color, int size);
    // The picture's top-left corner at (x, y), stretched to width x height.
    void image(int picture, double x, double y, double width, double height);

    // The complete file; empty after a failure (error() says why).
    QByteArray finish();

private:
    struct Doc;
    void fail(const QString &reason);
    // False once anything failed, libharu's complaints included.
    bool drawing();
    void endText();
    int addJpeg(const QByteArray &jpeg, const QString &what);

    std::unique_ptr<Doc> m_doc;
    QString m_error;
    QHash<QString, int> m_files;
    QStringList m_leftOut;
    QHash<QPair<QRgb, int>, int> m_swatches;
};

} // namespace kzr::reports
