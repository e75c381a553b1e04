/*
 * Reads a PDF back through the poppler-utils command-line tools, so tests can check what they
 * wrote without the library that wrote it. Each reader starts one tool through run(), then splits
 * or parses its standard output into maps, plain structs or text. run() keeps the error of the
 * latest run in a file-level string that failure() returns, so a caller must check failure()
 * before the next tool run overwrites or clears it. A failed run gives empty output, so that
 * reader returns an empty map, list or string.
 */
#include "Poppler.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace poppler {

namespace {

// Shared by every reader: run() sets it on failure and clears it on success, so it only ever
// describes the latest tool run.
QString lastFailure;

// The tool's standard output; its warnings (libharu's fonts make poppler warn about
// "begincidrange") are ignored.
QByteArray run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    // Keeps stderr apart so warnings never mix into the parsed stdout; stderr is read only to
    // build the failure message.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(tool, arguments);
    // A timeout after 60 seconds, a crash or a nonzero exit code all count as failure, and the
    // empty result makes the calling reader return nothing.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        lastFailure = tool + ": " + process.errorString() + " " + process.readAllStandardError();
        return {};
    }
    lastFailure.clear();
    return process.readAllStandardOutput();
}

QStringList lines(const QByteArray &output)
{
    return QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts);
}

} // namespace

QString failure()
{
    return lastFailure;
}

QMap<QString, QString> info(const QString &pdf)
{
    QMap<QString, QString> entries;
    for (const QString &line : lines(run("pdfinfo", {pdf}))) {
        // colon > 0 skips lines with no colon or a leading one, and only the first colon splits,
        // so "Page size:   595 x 842 pts (A4)" gives key "Page size" and value "595 x 842 pts
        // (A4)" while a time value keeps its own colons.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            entries.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return entries;
}

QList<Font> fonts(const QString &pdf)
{
    // name type encoding emb sub uni object ID; the name and type have no blanks here.
    QList<Font> found;
    const QStringList all = lines(run("pdffonts", {pdf}));
    // Starts at 2 to skip pdffonts' heading line and the dashed rule under it.
    for (qsizetype i = 2; i < all.size(); ++i) {
        const QStringList columns = all[i].split(' ', Qt::SkipEmptyParts);
        if (columns.size() >= 7)
            found.append({columns[0], columns[1], columns[columns.size() - 5] == "yes"});
    }
    return found;
}

QString text(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    // The same page as first and last page extracts just that page; "-" sends the text to stdout.
    return QString::fromUtf8(run("pdftotext", {"-layout", "-f", number, "-l", number, pdf, "-"}));
}

QList<Word> words(const QString &pdf)
{
    QList<Word> found;
    // With -bbox the output is XHTML with one page element per page and one word element per word;
    // empty output ends the loop at once.
    QXmlStreamReader xml(run("pdftotext", {"-bbox", pdf, "-"}));
    // Raised at each page start before that page's words, so the first page is 1.
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const auto a = xml.attributes();
            Word word{page,
                      {},
                      a.value("xMin").toDouble(),
                      a.value("yMin").toDouble(),
                      a.value("xMax").toDouble(),
                      a.value("yMax").toDouble()};
            // Read after the attributes, because readElementText moves the reader past the word's
            // end element.
            word.text = xml.readElementText();
            found.append(word);
        }
    }
    return found;
}

QList<Image> images(const QString &pdf)
{
    // page num type width height color comp bpc enc interp object ID ...
    QList<Image> found;
    const QStringList all = lines(run("pdfimages", {"-list", pdf}));
    // Skips the heading line and its dashed rule, as in fonts().
    for (qsizetype i = 2; i < all.size(); ++i) {
        const QStringList c = all[i].split(' ', Qt::SkipEmptyParts);
        if (c.size() >= 11)
            found.append({c[0].toInt(), c[3].toInt(), c[4].toInt(), c[10].toInt()});
    }
    return found;
}

QList<Word> find(const QList<Word> &words, int page, const QString &text)
{
    QList<Word> found;
    // "Colour   log" splits into "Colour" and "log"; runs of blanks count as one.
    const QStringList parts = text.split(' ', Qt::SkipEmptyParts);
    // Tries each start index; a match needs every following word on the given page and equal to
    // its part, and overlapping runs are each reported by their first word.
    for (qsizetype i = 0; i + parts.size() <= words.size(); ++i) {
        bool match = true;
        for (qsizetype k = 0; k < parts.size() && match; ++k)
            match = words[i + k].page == page && words[i + k].text == parts[k];
        if (match)
            found.append(words[i]);
    }
    return found;
}

} // namespace poppler
