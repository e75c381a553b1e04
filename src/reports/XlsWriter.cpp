/*
 * Builds an Excel 97-2003 workbook in memory and saves it. xlsWorkbook first turns each sheet into
 * its own record stream with sheetStream, and all sheets share one StringTable, so every text cell
 * holds an index into a single shared-string table. It then writes the workbook's global records
 * (fonts, formats, cell formats, one BOUNDSHEET per sheet, the string table), patches each
 * BOUNDSHEET with its sheet's stream offset, appends the sheet streams, and wraps the result as
 * the compound file's "Workbook" stream. Every record goes through Record, whose destructor writes
 * the length, so a record ends where its object dies. writeXls checks the sheets' limits before
 * any of this, and cellKind and dateSerial decide what each value becomes.
 */
#include "reports/XlsWriter.h"

#include "core/SaveFile.h"
#include "reports/CompoundFile.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numeric>

namespace kzr::reports {

namespace {

// Record types.
constexpr quint16 Bof = 0x0809, Eof = 0x000A, Codepage = 0x0042, Window1 = 0x003D,
                  DateMode = 0x0022, Font = 0x0031, Format = 0x041E, Xf = 0x00E0, Style = 0x0293,
                  BoundSheet = 0x0085, Sst = 0x00FC, Continue = 0x003C, ExtSst = 0x00FF,
                  ColInfo = 0x007D, Dimensions = 0x0200, Window2 = 0x023E, LabelSst = 0x00FD,
                  Number = 0x0203, BoolErr = 0x0205;
// StringTable keeps each SST or CONTINUE record's data within this many bytes. When a record is
// full, the rest of the table continues in a new CONTINUE record.
constexpr qsizetype MaxRecord = 8224;

// Cell formats: the 15 style formats come first, then these.
constexpr quint16 PlainXf = 15, BoldXf = 16, DateTimeXf = 17, DateXf = 18;
// Indices of the two FORMAT records that xlsWorkbook writes; the DateTimeXf and DateXf cell
// formats refer to them.
constexpr quint16 DateTimeFormat = 164, DateFormat = 165;

// Characters a value shows at most, for the column widths.
constexpr int GeneralNumberWidth = 11;
// These are the lengths of "yyyy-mm-dd hh:mm:ss" (19), "yyyy-mm-dd" (10) and "FALSE" (5).
constexpr int DateTimeWidth = 19, DateWidth = 10, BoolWidth = 5;

using Kind = CellKind;

// Characters of a number in the General format: its shortest form, at most 11.
int numberWidth(double v)
{
    char text[32];
    // Without a format argument, to_chars writes the shortest text that reads back as the same
    // double, and 32 bytes hold any such text. For example, 0.1 gives "0.1", width 3, and
    // 1234567.891234 gives 14 characters, which is capped at 11.
    const auto result = std::to_chars(text, text + sizeof text, v);
    return qMin(int(result.ptr - text), GeneralNumberWidth);
}

// Appends one record; the length is filled in when it goes out of scope.
class Record
{
public:
    // Writes the type and a zero length. m_start remembers where the 4-byte header begins, so the
    // destructor can patch the length at m_start + 2.
    Record(QByteArray &out, quint16 type) : m_out(out), m_start(out.size())
    {
        u16(type);
        u16(0);
    }
    // The length counts only the bytes appended since the header. Two records on the same buffer
    // must therefore not be alive at once, or the outer record's length would include the inner
    // one.
    ~Record() { qToLittleEndian(quint16(size()), m_out.data() + m_start + 2); }
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    // The data bytes so far, without the 4-byte header.
    qsizetype size() const { return m_out.size() - m_start - 4; }
    // The header's offset in the buffer; StringTable uses it to compute offsets within the current
    // record.
    qsizetype start() const { return m_start; }
    Record &u8(quint8 v)
    {
        m_out.append(char(v));
        return *this;
    }
    Record &u16(quint16 v) { return put(v); }
    Record &u32(quint32 v) { return put(v); }
    Record &f64(double v) { return put(v); }
    Record &bytes(const QByteArray &b)
    {
        m_out.append(b);
        return *this;
    }

private:
    template <typename T> Record &put(T v)
    {
        // Each value is written little-endian whatever the host's byte order, sizeof(T) bytes at a
        // time.
        char b[sizeof(T)];
        qToLittleEndian(v, b);
        m_out.append(b, sizeof(T));
        return *this;
    }
    QByteArray &m_out;
    qsizetype m_start;
};

bool isLatin1(QStringView text)
{
    // Checks UTF-16 code units, so an empty text counts as Latin-1. Any unit above 0xFF forces the
    // two-byte form.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// The characters of a text: one byte each when every one fits, else UTF-16.
QByteArray characters(QStringView text, bool wide)
{
    if (!wide)
        return text.toLatin1();
    QByteArray out(text.size() * 2, 0);
    // A surrogate pair stays as two units, and text.size() counts units, so the length fields
    // written by callers match the byte count divided by two.
    qToLittleEndian<quint16>(text.utf16(), text.size(), out.data());
    return out;
}

// A text with a one-byte length (sheet and font names).
QByteArray shortText(const QString &text)
{
    const bool wide = !isLatin1(text);
    // The length byte is text.size() cut to 8 bits, then comes a flag byte (1 for UTF-16), then
    // the characters. For example, "Arial" becomes 05 00 followed by the five bytes of A r i a l.
    // Sheet names reach here only after writeXls has limited them to 31 characters.
    return QByteArray(1, char(text.size())) + char(wide ? 1 : 0) + characters(text, wide);
}

void bof(QByteArray &out, quint16 kind)
{
    // xlsWorkbook passes kind 0x0005 for the workbook globals and sheetStream passes 0x0010 for a
    // worksheet.
    Record(out, Bof).u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0x41).u32(6);
}

// The cell formats. Style formats 0-14 as Excel writes them; 15 the plain cell, then the bold
// heading and the two date formats.
void formats(QByteArray &out)
{
    for (int style = 0; style < 15; ++style) {
        // Style 0 uses font 0, styles 1–2 use font 1, styles 3–4 use font 2, and the rest use font
        // 0. Style 0 is also the only one whose attribute byte is 0.
        const quint16 font = style == 0 ? 0 : style <= 2 ? 1 : style <= 4 ? 2 : 0;
        Record(out, Xf)
            .u16(font)
            .u16(0)
            .u16(0xFFF5)
            .u8(0x20)
            .u8(0)
            .u8(0)
            .u8(style == 0 ? 0 : 0xF4)
            .u32(0)
            .u32(0)
            .u16(0x20C0);
    }
    const struct
    {
        quint16 font, format;
        quint8 used; // the attributes that differ from the style
    } cells[] = {{0, 0, 0}, {5, 0, 0x08}, {0, DateTimeFormat, 0x04}, {0, DateFormat, 0x04}};
    for (const auto &cell : cells)
        Record(out, Xf)
            .u16(cell.font)
            .u16(cell.format)
            .u16(0x0001)
            .u8(0x20)
            .u8(0)
            .u8(0)
            .u8(cell.used)
            .u32(0)
            .u32(0)
            .u16(0x20C0);
}

// Writes five Arial fonts of equal size; only the fifth has bold weight 700. The style cell
// formats above use fonts 0 to 2.
void fonts(QByteArray &out)
{
    // Font index 4 does not exist: the fifth record is font 5, the bold one.
    for (const bool bold : {false, false, false, false, true})
        Record(out, Font)
            .u16(200)          // 10 points in twips
            .u16(bold ? 1 : 0) // the old bold flag, which some readers still take
            .u16(0x7FFF)
            .u16(bold ? 700 : 400)
            .u16(0)
            .u8(0)
            .u8(0)
            .u8(0)
            .u8(0)
            .bytes(shortText(QStringLiteral("Arial")));
}

// The shared strings, split into CONTINUE records where a record is full. A string's
// characters may run on into the next record, which then starts with the string's flags again.
class StringTable
{
public:
    quint32 index(const QString &text)
    {
        // Counts every reference, repeats included, because the SST header needs the total as well
        // as the number of unique strings.
        ++m_references;
        auto it = m_index.find(text);
        // A repeated text gets the index of its first use. For example, "a", "b", "a" return 0, 1,
        // 0, which leaves 3 references and 2 unique strings.
        if (it == m_index.end()) {
            it = m_index.insert(text, quint32(m_strings.size()));
            m_strings << text;
        }
        return *it;
    }

    void write(QByteArray &out) const
    {
        const qsizetype unique = m_strings.size();
        // EXTSST groups the strings into buckets of at least 8, with enough strings per bucket
        // that there are at most 128 buckets. For example, 2000 strings give (2000 + 127) / 128 =
        // 16 per bucket, which is 125 buckets.
        const qsizetype perBucket = qMax<qsizetype>(8, (unique + 127) / 128);
        QList<std::pair<quint32, quint16>> buckets;
        // The record is held by pointer so it can be swapped for a CONTINUE record. next()
        // destroys the old record first, which writes its length before the new one starts.
        auto record = std::make_unique<Record>(out, Sst);
        record->u32(m_references).u32(quint32(unique));
        const auto room = [&] { return MaxRecord - record->size(); };
        const auto next = [&] {
            record.reset(); // its length is written now
            record = std::make_unique<Record>(out, Continue);
        };
        for (qsizetype i = 0; i < unique; ++i) {
            const QString &text = m_strings[i];
            const bool wide = !isLatin1(text);
            const int charSize = wide ? 2 : 1;
            // A string's 2-byte length, its flag byte and at least its first character must sit in
            // the same record. If they do not fit, the whole string starts in a new CONTINUE
            // record.
            if (room() < 3 + charSize)
                next();
            if (i % perBucket == 0)
                buckets.append({quint32(out.size()), quint16(out.size() - record->start())});
            record->u16(quint16(text.size())).u8(wide ? 1 : 0);
            for (qsizetype done = 0; done < text.size();) {
                if (room() < charSize) {
                    next();
                    record->u8(wide ? 1 : 0);
                }
                // room() / charSize rounds down, so a two-byte character is never split. For
                // example, with 5 bytes left and a wide string, 2 characters (4 bytes) are
                // written, and the next pass starts a CONTINUE record.
                const qsizetype n = qMin(text.size() - done, room() / charSize);
                record->bytes(characters(QStringView(text).mid(done, n), wide));
                done += n;
            }
        }
        // Writes the length of the last SST or CONTINUE record before EXTSST starts.
        record.reset();
        Record ext(out, ExtSst);
        ext.u16(quint16(perBucket));
        for (const auto &[position, offset] : buckets)
            ext.u32(position).u16(offset).u16(0);
    }

private:
    QHash<QString, quint32> m_index;
    QStringList m_strings;
    quint32 m_references = 0;
};

// One sheet's records, from its BOF to its EOF.
QByteArray sheetStream(const XlsSheet &sheet, bool active, StringTable &strings)
{
    // The widest of the heading and all the rows. COLINFO and DIMENSIONS use it, and every row
    // index into widths stays below it.
    const qsizetype columns = std::accumulate(
        sheet.rows.begin(), sheet.rows.end(), sheet.heading.size(),
        [](qsizetype most, const QVariantList &row) { return qMax(most, row.size()); });
    QList<int> widths(columns, 0);
    QByteArray cells;
    cells.reserve((sheet.rows.size() + 1) * columns * 16);
    // The record lives to the end of the statement that adds the cell's value.
    const auto cell = [](Record &&record, int row, int column, quint16 xf) -> Record & {
        return record.u16(quint16(row)).u16(quint16(column)).u16(xf);
    };
    const auto text = [&](int row, int column, const QString &value, quint16 xf, int extra) {
        // The cut text is what gets stored and also what sets the column width, so both agree for
        // very long texts.
        const QString cut = value.left(XlsMaxText);
        cell(Record(cells, LabelSst), row, column, xf).u32(strings.index(cut));
        widths[column] = qMax(widths[column], int(cut.size()) + extra);
    };
    for (int column = 0; column < sheet.heading.size(); ++column)
        if (!sheet.heading[column].isEmpty())
            text(0, column, sheet.heading[column], BoldXf, 1); // bold is a little wider
    for (int r = 0; r < sheet.rows.size(); ++r) {
        // Data rows move down by one to make room for the heading.
        const int row = r + 1;
        const QVariantList &values = sheet.rows[r];
        for (int column = 0; column < values.size(); ++column) {
            const QVariant &value = values[column];
            int &width = widths[column];
            switch (cellKind(value)) {
            case Kind::None:
                break;
            case Kind::Number: {
                const double v = value.toDouble();
                cell(Record(cells, Number), row, column, PlainXf).f64(v);
                width = qMax(width, numberWidth(v));
                break;
            }
            case Kind::Bool:
                // The second byte is 0, which marks the value as a boolean rather than an error
                // code.
                cell(Record(cells, BoolErr), row, column, PlainXf).u8(value.toBool() ? 1 : 0).u8(0);
                width = qMax(width, BoolWidth);
                break;
            case Kind::Date:
                cell(Record(cells, Number), row, column, DateXf).f64(dateSerial(value.toDate()));
                width = qMax(width, DateWidth);
                break;
            case Kind::DateTime: {
                const QDateTime at = value.toDateTime();
                cell(Record(cells, Number), row, column, DateTimeXf)
                    .f64(dateSerial(at.date(), at.time()));
                width = qMax(width, DateTimeWidth);
                break;
            }
            case Kind::Text:
                text(row, column, value.toString(), PlainXf, 0);
                break;
            }
        }
    }

    QByteArray out;
    out.reserve(cells.size() + columns * 16 + 128);
    bof(out, 0x0010);
    // Widths are in 1/256 of a character: the longest value plus 2, capped at 255 characters. For
    // example, a longest text of 10 gives 12 × 256 = 3072, and a column with no values gets 2
    // characters.
    for (int column = 0; column < columns; ++column)
        Record(out, ColInfo)
            .u16(quint16(column))
            .u16(quint16(column))
            .u16(quint16(qMin(widths[column] + 2, 255) * 256))
            .u16(PlainXf)
            .u16(0x0002) // width set by the writer
            .u16(0);
    // First row 0, one past the last row (the data rows plus the heading), first column 0, one
    // past the last column.
    Record(out, Dimensions)
        .u32(0)
        .u32(quint32(sheet.rows.size() + 1))
        .u16(0)
        .u16(quint16(columns))
        .u16(0);
    // The cells were built in a separate buffer because COLINFO needs their widths yet must come
    // before them in the stream.
    out.append(cells);
    // Grid lines, headers, zeros, outline symbols, automatic grid colour; the active sheet is
    // also selected and shown.
    Record(out, Window2).u16(active ? 0x06B6 : 0x00B6).u16(0).u16(0).u32(0x40).u16(0).u16(0).u32(0);
    Record(out, Eof);
    return out;
}

} // namespace

QByteArray xlsWorkbook(const QList<XlsSheet> &sheets)
{
    StringTable strings;
    QList<QByteArray> sheetStreams;
    // The sheet streams are built before the globals because their text cells fill the shared
    // string table, which the globals then write. Only sheet 0 is marked active.
    for (qsizetype i = 0; i < sheets.size(); ++i)
        sheetStreams << sheetStream(sheets[i], i == 0, strings);

    QByteArray out;
    bof(out, 0x0005);
    Record(out, Codepage).u16(1200); // UTF-16
    Record(out, Window1)
        .u16(0)
        .u16(0)
        .u16(0x4000)
        .u16(0x2000)
        .u16(0x0038)
        .u16(0) // the active sheet: the first
        .u16(0)
        .u16(1)
        .u16(0x0258);
    // 0 selects the 1900 date system that dateSerial counts in.
    Record(out, DateMode).u16(0);
    fonts(out);
    Record(out, Format)
        .u16(DateTimeFormat)
        .bytes(QByteArray("\x13\x00\x00", 3) + QByteArray("yyyy-mm-dd hh:mm:ss"));
    Record(out, Format).u16(DateFormat).bytes(QByteArray("\x0A\x00\x00", 3) + "yyyy-mm-dd");
    formats(out);
    Record(out, Style).u16(0x8000).u8(0).u8(0xFF); // Normal
    QList<qsizetype> sheetOffsets;
    for (const XlsSheet &sheet : sheets) {
        Record record(out, BoundSheet);
        // The sheet's offset is not known yet. The position of the zero written next is remembered
        // so it can be patched once the globals are complete.
        sheetOffsets << out.size();
        record.u32(0).u8(0).u8(0).bytes(shortText(sheet.name));
    }
    strings.write(out);
    Record(out, Eof);

    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // Each offset is patched with the length of the stream just before that sheet is appended,
        // so it points at the sheet's BOF record.
        qToLittleEndian(quint32(out.size()), out.data() + sheetOffsets[i]);
        out.append(sheetStreams[i]);
    }
    return compoundFile(QStringLiteral("Workbook"), out);
}

QString writeXls(const QString &path, const QList<XlsSheet> &sheets)
{
    if (sheets.isEmpty())
        return QStringLiteral("a workbook needs a sheet");
    for (const XlsSheet &sheet : sheets) {
        if (sheet.name.isEmpty() || sheet.name.size() > 31)
            return QStringLiteral("the sheet name \"%1\" is not 1 to 31 characters")
                .arg(sheet.name);
        if (sheet.rows.size() + 1 > XlsMaxRows)
            return QStringLiteral("the sheet \"%1\" has more than %2 rows")
                .arg(sheet.name)
                .arg(XlsMaxRows);
        const bool wide =
            sheet.heading.size() > XlsMaxColumns ||
            std::any_of(sheet.rows.begin(), sheet.rows.end(),
                        [](const QVariantList &row) { return row.size() > XlsMaxColumns; });
        if (wide)
            return QStringLiteral("the sheet \"%1\" has more than %2 columns")
                .arg(sheet.name)
                .arg(XlsMaxColumns);
    }
    // The result of saveFile is returned as it is.
    return core::saveFile(path, xlsWorkbook(sheets));
}

CellKind cellKind(const QVariant &value)
{
    // A null variant gives no cell before its type is looked at.
    if (value.isNull())
        return CellKind::None;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return CellKind::Bool;
    case QMetaType::QDate:
        return value.toDate().isValid() ? CellKind::Date : CellKind::None;
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? CellKind::DateTime : CellKind::None;
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and the infinities give no cell. Every integer type below becomes a number.
        return std::isfinite(value.toDouble()) ? CellKind::Number : CellKind::None;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return CellKind::Number;
    default:
        // Any other type is turned into text, and an empty text gives no cell.
        return value.toString().isEmpty() ? CellKind::None : CellKind::Text;
    }
}

double dateSerial(const QDate &date, const QTime &time)
{
    // Counts whole days from 1899-12-30 and adds the time as a fraction of 86,400,000 ms. For
    // example, 1899-12-31 at 06:00 gives 1 + 21600000 / 86400000 = 1.25.
    return double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace kzr::reports
