/*
 * Reads the cells of one worksheet from an Excel 97-2003 file: the workbook stream is taken out of
 * the compound file, its global records give the sheet list, the active sheet, the date mode, the
 * number formats and the shared texts, and SheetReader then walks the shown sheet's records into a
 * hash keyed by row and column. recordAt bounds-checks each record before any field of it is read,
 * and Pieces stitches texts that run on through CONTINUE records. Any failure clears the cells and
 * keeps a Failure kind with a reason. Row and column counts come from the largest keys present.
 */
#include "reports/XlsReader.h"

#include "reports/CompoundFile.h"

#include <QDate>
#include <QFile>
#include <QList>
#include <QTime>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

namespace kzr::reports {

namespace {

constexpr quint16 Bof = 0x0809, Eof = 0x000A, Continue = 0x003C, FilePass = 0x002F,
                  DateMode = 0x0022, Window1 = 0x003D, BoundSheet = 0x0085, Format = 0x041E,
                  Xf = 0x00E0, Sst = 0x00FC;
constexpr quint16 Number = 0x0203, Rk = 0x027E, MulRk = 0x00BD, LabelSst = 0x00FD, Label = 0x0204,
                  RString = 0x00D6, BoolErr = 0x0205, Formula = 0x0006, String = 0x0207;
// Biff8 is the version in a BOF record's first field; the kinds are its second, telling the
// globals from a worksheet.
constexpr quint16 Biff8 = 0x0600, GlobalsKind = 0x0005, WorksheetKind = 0x0010;

using Failure = XlsReader::Failure;

// Reads without bounds checks: every caller first makes sure the bytes lie inside a record that
// recordAt accepted.
quint16 get16(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint16>(in.constData() + at);
}

quint32 get32(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint32>(in.constData() + at);
}

double fromBits(quint64 bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double getDouble(const QByteArray &in, qsizetype at)
{
    return fromBits(qFromLittleEndian<quint64>(in.constData() + at));
}

// A number packed into 30 bits: a whole number or the top of a double, perhaps times 100.
double rkValue(quint32 rk)
{
    // Bit 1 marks a signed whole number in the top 30 bits; otherwise those bits are the high bits
    // of a double whose low 32 bits are zero. Bit 0 divides by 100. Example: 0x193 has both bits
    // set, 0x193 >> 2 is 100, and 100 / 100 gives 1.
    const double value =
        rk & 2 ? double(qint32(rk) >> 2) : fromBits(quint64(rk & 0xFFFFFFFCu) << 32);
    return rk & 1 ? value / 100 : value;
}

// data is the offset just past the 4-byte header and length its 16-bit size, so no record holds
// more than 65,535 bytes.
struct Record
{
    quint16 type;
    qsizetype data;
    qsizetype length;
    qsizetype end() const { return data + length; }
};

// The record at `at`, or nothing when its header or its data run past the stream.
std::optional<Record> recordAt(const QByteArray &stream, qsizetype at)
{
    if (at < 0 || at + 4 > stream.size())
        return std::nullopt;
    // The header is the 16-bit type, then the 16-bit length.
    const Record record{get16(stream, at), at + 4, get16(stream, at + 2)};
    if (record.end() > stream.size())
        return std::nullopt;
    return record;
}

// The data of a record and of the CONTINUE records after it, read as one. Characters that run
// on into the next record start there again with their flags; anything else just runs on.
class Pieces
{
public:
    Pieces(const QByteArray &stream, const Record &first) : m_stream(stream)
    {
        m_parts.append({first.data, first.end()});
        // Each directly following CONTINUE record adds a part; the first record of any other type
        // ends the chain.
        for (auto next = recordAt(stream, first.end()); next && next->type == Continue;
             next = recordAt(stream, next->end()))
            m_parts.append({next->data, next->end()});
    }
    // Part of one record.
    Pieces(const QByteArray &stream, qsizetype begin, qsizetype end) : m_stream(stream)
    {
        m_parts.append({begin, end});
    }

    // A little-endian number of up to four bytes that may cross into the next part; nothing if the
    // data ends first, with the bytes read so far consumed.
    std::optional<quint32> number(int bytes)
    {
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            if (!available())
                return std::nullopt;
            value |= quint32(quint8(m_stream[m_parts[m_part].first++])) << (8 * i);
        }
        return value;
    }

    // Moves n bytes on across parts; false if the data ends first.
    bool skip(qint64 n)
    {
        while (n > 0) {
            if (!available())
                return false;
            auto &[at, end] = m_parts[m_part];
            const qint64 step = qMin<qint64>(n, end - at);
            at += step;
            n -= step;
        }
        return true;
    }

    // A text: its character count in countBytes bytes, its flags, perhaps the counts of its
    // formatting runs and of its extra bytes (skipped), its characters.
    std::optional<QString> text(int countBytes)
    {
        const auto count = number(countBytes);
        const auto flags = number(1);
        if (!count || !flags)
            return std::nullopt;
        // An absent count stands as zero, so only a count that breaks off fails. Example: flags
        // 0x09 mean wide characters with a run count, and 4 bytes per run are skipped after the
        // characters.
        const auto runs = *flags & 0x08 ? number(2) : 0u;
        const auto extra = *flags & 0x04 ? number(4) : 0u;
        if (!runs || !extra)
            return std::nullopt;
        auto text = characters(*count, *flags & 1);
        if (!text || !skip(4 * qint64(*runs) + *extra))
            return std::nullopt;
        return text;
    }

private:
    // Whether a byte is left, moving on to the next part when this one is used up.
    bool available()
    {
        // Empty parts are passed over; at the end it stays on the last part, so later calls keep
        // returning false.
        while (m_parts[m_part].first >= m_parts[m_part].second && m_part + 1 < m_parts.size())
            ++m_part;
        return m_parts[m_part].first < m_parts[m_part].second;
    }

    // Example: five narrow characters with three in the first record; the next part starts with a
    // flags byte, and 0x01 there makes the last two 2-byte characters.
    std::optional<QString> characters(quint32 count, bool wide)
    {
        QString text;
        text.reserve(count);
        while (quint32(text.size()) < count) {
            auto *part = &m_parts[m_part];
            if (part->first >= part->second) {
                if (m_part + 1 >= m_parts.size())
                    return std::nullopt;
                part = &m_parts[++m_part];
                if (part->first >= part->second)
                    return std::nullopt;
                wide = m_stream[part->first++] & 1;
                continue;
            }
            if (!wide) {
                text += QChar(char16_t(quint8(m_stream[part->first++])));
            } else if (part->second - part->first >= 2) {
                text += QChar(char16_t(get16(m_stream, part->first)));
                part->first += 2;
            } else {
                return std::nullopt; // half a character
            }
        }
        return text;
    }

    const QByteArray &m_stream;
    QList<std::pair<qsizetype, qsizetype>> m_parts; // [begin, end) of each record's data
    qsizetype m_part = 0;
};

struct SheetEntry
{
    QString name;
    quint32 offset; // of its BOF in the stream
    bool worksheet;
};

// What the workbook's global records say.
struct Globals
{
    Failure failure = Failure::None;
    QString reason;
    QList<SheetEntry> sheets;
    // The first shown tab from WINDOW1; 0 when that record is missing or short.
    int active = 0;
    bool date1904 = false;
    QList<quint16> xfFormats;        // the number format of each XF, in order
    QHash<quint16, QString> formats; // the workbook's own number formats
    QStringList strings;             // the shared texts

    // Returns itself so readGlobals can stop with return g.fail(...).
    Globals &fail(Failure why, const QString &text)
    {
        failure = why;
        reason = text;
        return *this;
    }

    // The index of the sheet shown first: the active one, unless that is no worksheet.
    int shownSheet() const
    {
        // Example: sheets [worksheet, chart] with active 1 give 0; with no worksheet at all the
        // result is -1.
        if (active < sheets.size() && sheets[active].worksheet)
            return active;
        for (int i = 0; i < sheets.size(); ++i)
            if (sheets[i].worksheet)
                return i;
        return -1;
    }

    DateKind dateKind(quint16 xf) const
    {
        if (xf >= xfFormats.size())
            return DateKind::None;
        const quint16 format = xfFormats[xf];
        // The workbook's own format under that index wins over the built-in one.
        if (const auto own = formats.constFind(format); own != formats.cend())
            return formatKind(*own);
        return builtinDateKind(format);
    }
};

// Reads the records from the stream's first BOF up to the next EOF; the sheets' records are read
// later from their own offsets.
Globals readGlobals(const QByteArray &stream)
{
    Globals g;
    const auto first = recordAt(stream, 0);
    if (!first || first->type != Bof || first->length < 4 || get16(stream, first->data) != Biff8)
        return g.fail(Failure::NotWorkbook, QStringLiteral("no Excel 97-2003 workbook stream"));
    // A record cut short by the end of the stream counts as damage, so an EOF is required.
    for (qsizetype at = first->end();;) {
        const auto r = recordAt(stream, at);
        if (!r)
            return g.fail(Failure::Damaged, QStringLiteral("the workbook's records break off"));
        at = r->end();
        switch (r->type) {
        case Eof:
            return g;
        case FilePass:
            // Nothing after a FILEPASS record is read.
            return g.fail(Failure::Protected, QStringLiteral("encrypted"));
        case DateMode:
            // Only a value of 1 sets date1904; any other value, or a short record, leaves it
            // false.
            g.date1904 = r->length >= 2 && get16(stream, r->data) == 1;
            break;
        case Window1:
            if (r->length >= 12)
                g.active = get16(stream, r->data + 10);
            break;
        case BoundSheet: {
            // BOUNDSHEET holds the sheet's BOF offset in 4 bytes, a byte at 5 that is 0 for a
            // worksheet, then the name with a one-byte count at 6.
            const auto name =
                r->length >= 6 ? Pieces(stream, r->data + 6, r->end()).text(1) : std::nullopt;
            if (!name)
                return g.fail(Failure::Damaged, QStringLiteral("a sheet's name runs past it"));
            g.sheets.append({*name, get32(stream, r->data), stream[r->data + 5] == 0});
            break;
        }
        case Format: {
            const auto text =
                r->length >= 2 ? Pieces(stream, r->data + 2, r->end()).text(2) : std::nullopt;
            if (!text)
                return g.fail(Failure::Damaged, QStringLiteral("a number format runs past it"));
            // A later FORMAT with the same index replaces the earlier one.
            g.formats.insert(get16(stream, r->data), *text);
            break;
        }
        case Xf:
            if (r->length < 4)
                return g.fail(Failure::Damaged, QStringLiteral("a short cell format"));
            // XFs are numbered by their order here, which is the index each cell's xf field refers
            // to.
            g.xfFormats.append(get16(stream, r->data + 2));
            break;
        case Sst: {
            // The shared text table may run on through CONTINUE records, so it is read as pieces.
            Pieces table(stream, *r);
            const auto total = table.number(4);
            const auto unique = table.number(4);
            if (!total || !unique)
                return g.fail(Failure::Damaged, QStringLiteral("a short shared text table"));
            // LABELSST cells index the texts in this order.
            for (quint32 i = 0; i < *unique; ++i) {
                const auto text = table.text(2);
                if (!text)
                    return g.fail(Failure::Damaged, QStringLiteral("a shared text runs past "
                                                                   "its records"));
                g.strings.append(*text);
            }
            break;
        }
        default:
            break;
        }
    }
}

// Maps the error codes of BOOLERR and formula cells to Excel's error texts; any other code gives
// the last text.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    case 0x2A:
        return QStringLiteral("#N/A");
    default:
        return QStringLiteral("#GETTING_DATA");
    }
}

// The cells of one worksheet, from the record after its BOF to its EOF.
class SheetReader
{
public:
    // Fills the caller's hash while read() walks the records.
    SheetReader(const QByteArray &stream, const Globals &globals, QHash<quint32, XlsCell> &cells)
        : m_stream(stream), m_globals(globals), m_cells(cells)
    {}

    // Empty when the sheet was read, else what is wrong with it.
    QString read(qsizetype at)
    {
        // The sheet's own BOF is already read, so depth starts at 1 and the loop ends at the EOF
        // that matches it.
        for (int depth = 1; depth > 0;) {
            const auto r = recordAt(m_stream, at);
            if (!r)
                return QStringLiteral("the sheet's records break off");
            at = r->end();
            if (r->type == Bof) {
                // A chart may stand inside a sheet, a sheet may not.
                const quint16 kind = r->length >= 4 ? get16(m_stream, r->data + 2) : 0;
                if (kind == GlobalsKind || kind == WorksheetKind)
                    return QStringLiteral("a sheet inside a sheet");
                // An embedded chart's records are passed over until its own EOF.
                ++depth;
            } else if (r->type == Eof) {
                --depth;
            } else if (depth == 1 && !cell(*r)) {
                return QStringLiteral("a cell runs past its record");
            }
        }
        return {};
    }

private:
    // Row in the high half, column in the low: row 3, column 2 give 0x00030002.
    static quint32 key(quint16 row, quint16 column) { return quint32(row) << 16 | column; }

    void put(quint32 at, const XlsCell &cell)
    {
        // A later record for the same cell replaces the earlier, and an empty one removes it.
        if (cell.kind == XlsCell::Kind::Empty)
            m_cells.remove(at);
        else
            m_cells.insert(at, cell);
    }

    // A number, or its date as ISO text when its format shows a date.
    XlsCell number(quint16 xf, double value) const
    {
        return numberCell(value, m_globals.dateKind(xf), m_globals.date1904);
    }

    static XlsCell boolOrError(quint8 value, bool error)
    {
        if (error)
            return {XlsCell::Kind::Error, 0.0, errorText(value)};
        return {XlsCell::Kind::Text, 0.0, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE")};
    }

    // False for a cell record too short for its content.
    bool cell(const Record &r)
    {
        // The least length that holds every field read below for that type, so no offset reads
        // past the record; other types get 0 and are passed over.
        const qsizetype least = r.type == Number                                          ? 14
                                : r.type == Formula                                       ? 20
                                : r.type == Rk || r.type == LabelSst                      ? 10
                                : r.type == BoolErr                                       ? 8
                                : r.type == MulRk || r.type == Label || r.type == RString ? 6
                                                                                          : 0;
        if (r.length < least)
            return false;
        const qsizetype d = r.data;
        const quint32 at = least ? key(get16(m_stream, d), get16(m_stream, d + 2)) : 0;
        const quint16 xf = least >= 6 ? get16(m_stream, d + 4) : 0;
        switch (r.type) {
        case Number:
            put(at, number(xf, getDouble(m_stream, d + 6)));
            return true;
        case Rk:
            put(at, number(xf, rkValue(get32(m_stream, d + 6))));
            return true;
        case MulRk: {
            // Row, first column, then format and number of each column, then the last column.
            if ((r.length - 6) % 6 != 0)
                return false;
            const quint16 row = get16(m_stream, d);
            const quint16 column = get16(m_stream, d + 2);
            // Example: a record of 18 bytes holds (18 - 6) / 6 = 2 numbers, for column and column
            // + 1.
            for (qsizetype i = 0; i < (r.length - 6) / 6; ++i)
                put(key(row, quint16(column + i)), number(get16(m_stream, d + 4 + 6 * i),
                                                          rkValue(get32(m_stream, d + 6 + 6 * i))));
            return true;
        }
        case LabelSst: {
            const quint32 index = get32(m_stream, d + 6);
            // A text index beyond the shared table counts as damage.
            if (index >= quint32(m_globals.strings.size()))
                return false;
            put(at, {XlsCell::Kind::Text, 0.0, m_globals.strings[index]});
            return true;
        }
        case Label:
        case RString: {
            const auto text = Pieces(m_stream, d + 6, r.end()).text(2);
            if (!text)
                return false;
            put(at, {XlsCell::Kind::Text, 0.0, *text});
            return true;
        }
        case BoolErr:
            put(at, boolOrError(quint8(m_stream[d + 6]), m_stream[d + 7] != 0));
            return true;
        case Formula: {
            // The stored result: a double, or a kind marked by FFFF in its top bytes.
            m_pendingText.reset();
            // Bytes 12 and 13 are the top of the stored double; FFFF there marks a text, boolean,
            // error or empty result, with its type byte at 6 and its value at 8.
            if (get16(m_stream, d + 12) != 0xFFFF) {
                put(at, number(xf, getDouble(m_stream, d + 6)));
                return true;
            }
            switch (quint8(m_stream[d + 6])) {
            case 0: // a text, in the STRING record that follows
                m_pendingText = at;
                break;
            case 1:
            case 2:
                // Type 2 is an error code, type 1 a boolean.
                put(at, boolOrError(quint8(m_stream[d + 8]), m_stream[d + 6] == 2));
                break;
            default: // an empty text
                put(at, {});
                break;
            }
            return true;
        }
        case String: {
            // A STRING with no text formula before it is ignored.
            if (!m_pendingText)
                return true;
            // A long result text may run on through CONTINUE records.
            const auto text = Pieces(m_stream, r).text(2);
            if (!text)
                return false;
            put(*m_pendingText, {XlsCell::Kind::Text, 0.0, *text});
            m_pendingText.reset();
            return true;
        }
        default:
            return true;
        }
    }

    const QByteArray &m_stream;
    const Globals &m_globals;
    QHash<quint32, XlsCell> &m_cells;
    std::optional<quint32> m_pendingText; // the formula cell whose text comes next
};

} // namespace

// Clears the cells so a failed reader shows an empty sheet; returns false for callers to return.
bool XlsReader::fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_reason = reason;
    m_cells.clear();
    m_rows = m_columns = 0;
    return false;
}

bool XlsReader::open(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Failure::Unreadable, file.errorString());
    return read(file.readAll());
}

bool XlsReader::read(const QByteArray &bytes)
{
    // State from an earlier read is cleared first, so a failed read leaves no old sheet.
    m_failure = Failure::None;
    m_reason.clear();
    m_sheetName.clear();
    m_cells.clear();
    m_rows = m_columns = 0;

    if (!bytes.startsWith(CompoundSignature))
        return fail(Failure::NotWorkbook, QStringLiteral("no compound file"));
    bool damaged = false;
    std::optional<QByteArray> stream;
    // Tried in this order; the second name is looked up only when the first gave nothing.
    for (const char *name : {"Workbook", "Book"})
        if (!stream)
            stream = compoundStream(bytes, QLatin1String(name), &damaged);
    if (!stream)
        return fail(damaged ? Failure::Damaged : Failure::NotWorkbook,
                    QStringLiteral("no Excel 97-2003 workbook stream"));
    const Globals globals = readGlobals(*stream);
    if (globals.failure != Failure::None)
        return fail(globals.failure, globals.reason);
    // Every sheet's offset must point at a BOF, not only the shown sheet's.
    for (const SheetEntry &sheet : globals.sheets) {
        const auto bof = recordAt(*stream, sheet.offset);
        if (!bof || bof->type != Bof)
            return fail(Failure::Damaged, QStringLiteral("a sheet is not where the workbook "
                                                         "says it begins"));
    }
    const int shown = globals.shownSheet();
    if (shown < 0)
        return fail(Failure::Damaged, QStringLiteral("no worksheet"));
    const SheetEntry &sheet = globals.sheets[shown];
    // This dereference holds because the loop above checked every offset.
    const Record bof = *recordAt(*stream, sheet.offset);
    // The BOF's own kind must be a worksheet, whatever the BOUNDSHEET record said.
    if (bof.length < 4 || get16(*stream, bof.data + 2) != WorksheetKind)
        return fail(Failure::Damaged, QStringLiteral("the sheet is no worksheet"));
    const QString broken = SheetReader(*stream, globals, m_cells).read(bof.end());
    if (!broken.isEmpty())
        return fail(Failure::Damaged, broken);
    m_sheetName = sheet.name;
    // Counts come from the largest keys: a lone cell at row 9, column 2 gives 10 rows and 3
    // columns.
    for (auto at = m_cells.keyBegin(); at != m_cells.keyEnd(); ++at) {
        m_rows = qMax(m_rows, int(*at >> 16) + 1);
        m_columns = qMax(m_columns, int(*at & 0xFFFF) + 1);
    }
    return true;
}

XlsCell XlsReader::cell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns)
        return {};
    // A position inside the area but without a cell gives QHash's default value.
    return m_cells.value(quint32(row) << 16 | quint32(column));
}

} // namespace kzr::reports
