/*
 * Reads the shown worksheet of an Excel .xlsx package into the reader's cell sheet. read() first
 * turns away compound files, telling an encrypted workbook from any other, then loads libzip on
 * demand, opens the bytes as a zip archive and hands readPackage a function that fetches parts by
 * name. readPackage follows the package and workbook relationships to the workbook, its sheets,
 * shared strings and styles. It picks the active worksheet and converts each of its cells into an
 * XlsCell. Every failure goes through fail(), which clears what was read, so after a false return
 * the reader holds no sheet; parts are size-limited and XML with a DTD is refused.
 */
#include "reports/XlsxReader.h"

#include "core/LazyLibrary.h"
#include "reports/CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <zip.h>

namespace kzr::reports {

namespace {

core::LazyLibrary &libzip()
{
    // The library is loaded once and shared by every reader. read() calls open() before the first
    // libzip call, and a missing library ends reading as Unreadable.
    static core::LazyLibrary library("libzip.so.4");
    return library;
}

// Each libzip call goes through the lazily loaded library instead of a link-time symbol.
#define ZIP(name, ...) KZR_LAZY(libzip(), name)(__VA_ARGS__)

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back, which is all a read-only
    // archive needs.
    void operator()(zip_t *zip) const { ZIP(zip_discard, zip); }
};
struct ZipFileCloser
{
    void operator()(zip_file_t *file) const { ZIP(zip_fclose, file); }
};
using Zip = std::unique_ptr<zip_t, ZipCloser>;

// A part of the package, or nothing when it is missing or larger than a part may be.
std::optional<QByteArray> part(zip_t *zip, const QString &name, QString *problem)
{
    const std::unique_ptr<zip_file_t, ZipFileCloser> file(
        ZIP(zip_fopen, zip, name.toUtf8().constData(), 0));
    // A part that is not in the archive leaves problem untouched. Callers tell a missing part from
    // a damaged one by whether problem is empty.
    if (!file)
        return std::nullopt;
    QByteArray bytes;
    char block[64 * 1024];
    for (;;) {
        const zip_int64_t got = ZIP(zip_fread, file.get(), block, sizeof block);
        if (got < 0) {
            *problem = QStringLiteral("%1 cannot be unpacked").arg(name);
            return std::nullopt;
        }
        // zip_fread returns 0 at the end of the part.
        if (got == 0)
            return bytes;
        // The check comes before the append, so the collected bytes never exceed MaxPartSize.
        if (bytes.size() + got > XlsxReader::MaxPartSize) {
            *problem = QStringLiteral("%1 unpacks to more than %2 MB")
                           .arg(name)
                           .arg(XlsxReader::MaxPartSize / (1024 * 1024));
            return std::nullopt;
        }
        bytes.append(block, qsizetype(got));
    }
}

// Reads a part's XML element by element; a document that declares entities (which could grow
// without bound as they are expanded) ends the reading as an error.
class Xml
{
public:
    explicit Xml(const QByteArray &bytes) : m_xml(bytes) {}
    // The next start or end element; false at the end or on an error.
    bool next()
    {
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            // Any DTD token ends the reading, whether or not it declares entities. Text, comments
            // and other tokens are skipped.
            if (token == QXmlStreamReader::DTD) {
                m_xml.raiseError(QStringLiteral("a document type declaration"));
                return false;
            }
            if (token == QXmlStreamReader::StartElement || token == QXmlStreamReader::EndElement)
                return true;
        }
        return false;
    }
    // name() is the local name, so namespace prefixes are ignored.
    bool start(QStringView name) const { return m_xml.isStartElement() && m_xml.name() == name; }
    bool end(QStringView name) const { return m_xml.isEndElement() && m_xml.name() == name; }
    // An attribute by its local name, whatever its prefix.
    QString attribute(QStringView name) const
    {
        for (const QXmlStreamAttribute &a : m_xml.attributes())
            if (a.name() == name)
                return a.value().toString();
        return QString();
    }
    // The text of the current element, its children's included.
    QString text() { return m_xml.readElementText(QXmlStreamReader::IncludeChildElements); }
    bool hasError() const { return m_xml.hasError(); }
    QString error() const
    {
        return QStringLiteral("%1:%2: %3")
            .arg(m_xml.lineNumber())
            .arg(m_xml.columnNumber())
            .arg(m_xml.errorString());
    }

private:
    QXmlStreamReader m_xml;
};

struct Relationship
{
    QString target; // the part's name in the zip
    QString type;   // the last word of its type: worksheet, sharedStrings, styles, ...
};

// The relationships of a part by their Id, targets resolved against the part's folder.
QHash<QString, Relationship> relationships(const QByteArray &bytes, const QString &folder)
{
    QHash<QString, Relationship> found;
    Xml xml(bytes);
    while (xml.next()) {
        if (!xml.start(u"Relationship"))
            continue;
        QString target = xml.attribute(u"Target");
        // A target starting with '/' is taken from the package root; any other target is taken
        // from the part's folder, and cleanPath resolves "..". For example, folder "xl/" and
        // target "worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml".
        target = target.startsWith(u'/') ? target.mid(1) : folder + target;
        const QString type = xml.attribute(u"Type");
        // A repeated Id replaces the earlier entry. The type keeps only the text after its last
        // slash.
        found.insert(xml.attribute(u"Id"),
                     {QDir::cleanPath(target), type.mid(type.lastIndexOf(u'/') + 1)});
    }
    return found;
}

// "BC12" as a 0-based row and column; nothing for a reference outside a sheet.
std::optional<std::pair<int, int>> cellReference(QStringView reference)
{
    qsizetype i = 0;
    qint64 column = 0, row = 0;
    for (; i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128; ++i) {
        // Only ASCII letters count, and lowercase is taken as uppercase. For "BC12", B gives 2,
        // then 2 × 26 + 3 = 55, so the column is 54 and the row is 11. The early returns keep both
        // numbers from growing without bound.
        column = column * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (column > XlsxReader::MaxColumns)
            return std::nullopt;
    }
    const qsizetype digits = i;
    for (; i < reference.size() && reference[i].isDigit() && reference[i].unicode() < 128; ++i) {
        row = row * 10 + (reference[i].unicode() - '0');
        if (row > XlsxReader::MaxRows)
            return std::nullopt;
    }
    // A valid reference needs letters, then digits, then nothing more, and row 0 is refused.
    if (digits == 0 || i == digits || i != reference.size() || row == 0)
        return std::nullopt;
    return std::pair{int(row - 1), int(column - 1)};
}

// The texts of the shared-strings part: each item's runs, without its phonetic guides.
QStringList sharedStrings(const QByteArray &bytes, QString *problem)
{
    QStringList strings;
    Xml xml(bytes);
    QString item;
    bool phonetic = false;
    while (xml.next()) {
        // Each si item becomes one string, so the list index matches the shared-string index that
        // cells use. Its t elements are joined across rich-text runs.
        if (xml.start(u"si"))
            item.clear();
        else if (xml.end(u"si"))
            strings << item;
        else if (xml.start(u"rPh"))
            phonetic = true;
        else if (xml.end(u"rPh"))
            phonetic = false;
        else if (xml.start(u"t") && !phonetic)
            item += xml.text();
    }
    // On an error, the strings read so far are still returned; callers check problem.
    if (xml.hasError())
        *problem = xml.error();
    return strings;
}

// What each cell format (by its index) shows of a number.
QList<DateKind> cellFormats(const QByteArray &bytes, QString *problem)
{
    QHash<int, QString> own;
    QList<int> formats;
    Xml xml(bytes);
    bool cellXfs = false;
    while (xml.next()) {
        if (xml.start(u"numFmt"))
            own.insert(xml.attribute(u"numFmtId").toInt(), xml.attribute(u"formatCode"));
        else if (xml.start(u"cellXfs"))
            cellXfs = true;
        else if (xml.end(u"cellXfs"))
            cellXfs = false;
        else if (cellXfs && xml.start(u"xf"))
            formats << xml.attribute(u"numFmtId").toInt();
    }
    if (xml.hasError())
        *problem = xml.error();
    QList<DateKind> kinds;
    for (const int format : formats)
        kinds << (own.contains(format) ? formatKind(own[format]) : builtinDateKind(format));
    return kinds;
}

} // namespace

bool XlsxReader::fail(Failure failure, const QString &reason)
{
    // Clearing the name and cells means a failed read leaves nothing behind from this or an
    // earlier read. It always returns false so callers can return its result.
    m_failure = failure;
    m_reason = reason;
    m_sheetName.clear();
    m_cells = CellSheet();
    return false;
}

bool XlsxReader::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Failure::Unreadable, file.errorString());
    return read(file.readAll());
}

bool XlsxReader::read(const QByteArray &file)
{
    // A workbook saved with a password is a compound file holding the encrypted package.
    if (file.startsWith(CompoundSignature))
        return compoundStream(file, QStringLiteral("EncryptedPackage"))
                   ? fail(Failure::Protected, QStringLiteral("an encrypted workbook"))
                   : fail(Failure::NotWorkbook, QStringLiteral("a compound file"));
    if (QString missing; !libzip().open(&missing))
        return fail(Failure::Unreadable, missing);
    zip_error_t error;
    ZIP(zip_error_init, &error);
    zip_source_t *source =
        ZIP(zip_source_buffer_create, file.constData(), zip_uint64_t(file.size()), 0, &error);
    Zip zip(source ? ZIP(zip_open_from_source, source, ZIP_RDONLY, &error) : nullptr);
    if (!zip) {
        const QString reason = QString::fromUtf8(ZIP(zip_error_strerror, &error));
        ZIP(zip_error_fini, &error);
        // A source that could not be opened as an archive still belongs to the caller and is freed
        // here. Once it is opened, the archive owns it.
        if (source)
            ZIP(zip_source_free, source);
        return fail(Failure::NotWorkbook, reason);
    }
    ZIP(zip_error_fini, &error);
    return readPackage(
        [&zip](const QString &name, QString *problem) { return part(zip.get(), name, problem); });
}

bool XlsxReader::readPackage(const Parts &parts)
{
    // Resets everything so a reused reader does not keep an earlier failure or sheet.
    m_failure = Failure::None;
    m_reason.clear();
    m_sheetName.clear();
    m_cells = CellSheet();
    QString problem;
    // The package names its workbook; most name it xl/workbook.xml.
    QString bookName = QStringLiteral("xl/workbook.xml");
    if (const auto rels = parts(QStringLiteral("_rels/.rels"), &problem))
        for (const Relationship &r : relationships(*rels, QString()))
            if (r.type == u"officeDocument")
                bookName = r.target;
    const auto book = parts(bookName, &problem);
    if (!book)
        return problem.isEmpty() ? fail(Failure::NotWorkbook, QStringLiteral("no workbook part"))
                                 : fail(Failure::Damaged, problem);
    const qsizetype slash = bookName.lastIndexOf(u'/');
    const QString folder = bookName.left(slash + 1);
    // "xl/workbook.xml" gives folder "xl/" and "xl/_rels/workbook.xml.rels". A name without a
    // slash gives an empty folder, since lastIndexOf returns -1.
    const QString relsName = folder + QStringLiteral("_rels/") + bookName.mid(slash + 1) + ".rels";
    const auto bookRels = parts(relsName, &problem);
    if (!bookRels)
        return fail(Failure::Damaged, problem.isEmpty() ? relsName + " is missing" : problem);
    const QHash<QString, Relationship> related = relationships(*bookRels, folder);

    // The sheets in the workbook's order and the one shown first.
    struct Sheet
    {
        QString name, part;
        bool worksheet;
    };
    QList<Sheet> sheets;
    int active = 0;
    Xml bookXml(*book);
    while (bookXml.next()) {
        if (bookXml.start(u"workbookView")) {
            // A missing activeTab reads as 0.
            active = bookXml.attribute(u"activeTab").toInt();
        } else if (bookXml.start(u"sheet")) {
            // The id is matched by local name, so r:id is found. An unknown id gives an empty
            // relationship, which is not a worksheet.
            const Relationship r = related.value(bookXml.attribute(u"id"));
            sheets.append({bookXml.attribute(u"name"), r.target, r.type == u"worksheet"});
        }
    }
    if (bookXml.hasError())
        return fail(Failure::Damaged, bookName + ": " + bookXml.error());
    // An activeTab that is out of range or names a non-worksheet falls back to the first
    // worksheet.
    if (active < 0 || active >= sheets.size() || !sheets[active].worksheet) {
        const auto first = std::find_if(sheets.cbegin(), sheets.cend(),
                                        [](const Sheet &s) { return s.worksheet; });
        if (first == sheets.cend())
            return fail(Failure::Damaged, QStringLiteral("no worksheet"));
        active = int(first - sheets.cbegin());
    }

    QStringList strings;
    QList<DateKind> formats;
    for (const Relationship &r : related) {
        if (r.type != u"sharedStrings" && r.type != u"styles")
            continue;
        const auto bytes = parts(r.target, &problem);
        if (!problem.isEmpty())
            return fail(Failure::Damaged, problem);
        // A missing shared-strings or styles part is allowed and leaves its list empty; only an
        // unpack or XML problem fails.
        if (bytes && r.type == u"sharedStrings")
            strings = sharedStrings(*bytes, &problem);
        else if (bytes)
            formats = cellFormats(*bytes, &problem);
        if (!problem.isEmpty())
            return fail(Failure::Damaged, r.target + ": " + problem);
    }
    bool date1904 = false;
    Xml pr(*book);
    // A second pass over the workbook part, since the sheet loop above did not look for
    // workbookPr.
    while (pr.next())
        if (pr.start(u"workbookPr")) {
            const QString value = pr.attribute(u"date1904");
            date1904 = value == u"1" || value == u"true";
        }

    const Sheet &shown = sheets[active];
    const auto sheet = parts(shown.part, &problem);
    if (!sheet)
        return fail(Failure::Damaged,
                    problem.isEmpty() ? shown.part + QStringLiteral(" is missing") : problem);
    m_sheetName = shown.name;
    Xml xml(*sheet);
    // Both start at -1, so a first row without r becomes row 0, and a first cell without r becomes
    // column 0.
    int row = -1, column = -1;
    while (xml.next()) {
        if (xml.start(u"row")) {
            const QString r = xml.attribute(u"r");
            bool ok = true;
            // Row numbers in the file start at 1. A row without r follows the previous one.
            row = r.isEmpty() ? row + 1 : r.toInt(&ok) - 1;
            if (!ok || row < 0 || row >= MaxRows)
                return fail(Failure::Damaged, QStringLiteral("row \"%1\"").arg(r));
            column = -1;
            continue;
        }
        if (!xml.start(u"c"))
            continue;
        const QString reference = xml.attribute(u"r");
        // A cell without r takes the next column. A reference sets both row and column, so it can
        // place a cell outside its row element.
        if (reference.isEmpty()) {
            ++column;
        } else if (const auto at = cellReference(reference)) {
            std::tie(row, column) = *at;
        } else {
            return fail(Failure::Damaged, QStringLiteral("cell \"%1\"").arg(reference));
        }
        // row is still -1 when a cell without a reference comes before any row. Implicit columns
        // can also run past the sheet's width.
        if (row < 0 || column >= MaxColumns)
            return fail(Failure::Damaged, QStringLiteral("a cell outside its row"));
        const QString type = xml.attribute(u"t");
        // A missing or unreadable s gives style 0.
        const int style = xml.attribute(u"s").toInt();
        // The value, an inline text, or none; a formula's text is not what the sheet shows.
        std::optional<QString> value, inlineText;
        // Reads the cell's children up to </c>. Only v and t are kept, so a formula's own text is
        // skipped, and several t elements of a rich inline text are joined.
        while (xml.next() && !xml.end(u"c")) {
            if (xml.start(u"v"))
                value = xml.text();
            else if (xml.start(u"t"))
                inlineText = inlineText.value_or(QString()) + xml.text();
        }
        XlsCell cell;
        if (type == u"inlineStr") {
            // An inline-text cell without t stays empty.
            if (inlineText)
                cell = {XlsCell::Kind::Text, 0.0, *inlineText};
        } else if (!value) {
            // A cell with a format and no value is empty.
        } else if (type == u"s") {
            bool ok = false;
            const int index = value->toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                return fail(Failure::Damaged, QStringLiteral("shared text %1").arg(*value));
            cell = {XlsCell::Kind::Text, 0.0, strings[index]};
        } else if (type == u"str") {
            cell = {XlsCell::Kind::Text, 0.0, *value};
        } else if (type == u"b") {
            // Booleans become the texts TRUE or FALSE rather than numbers.
            cell = {XlsCell::Kind::Text, 0.0,
                    value->trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
        } else if (type == u"e") {
            cell = {XlsCell::Kind::Error, 0.0, *value};
        } else {
            bool ok = false;
            const double number = value->trimmed().toDouble(&ok);
            if (!ok || !std::isfinite(number))
                return fail(Failure::Damaged, QStringLiteral("number \"%1\"").arg(*value));
            // A style index with no cell format gives DateKind::None, so the value stays a plain
            // number.
            cell = numberCell(number, formats.value(style, DateKind::None), date1904);
        }
        m_cells.setCell(row, column, cell);
    }
    // An XML error anywhere in the sheet fails the whole read, even though cells were already
    // stored; fail() clears them.
    if (xml.hasError())
        return fail(Failure::Damaged, shown.part + ": " + xml.error());
    return true;
}

} // namespace kzr::reports
