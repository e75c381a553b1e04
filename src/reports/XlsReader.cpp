#include "reports/XlsReader.h"

#include "reports/CompoundFile.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <freexl.h>

namespace kzr::reports {

namespace {

quint16 get16(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint16>(in.constData() + at);
}

constexpr quint16 Bof = 0x0809;

// Excel 97-2003: the stream starts with a BOF record of BIFF8.
bool isBiff8(const QByteArray &stream)
{
    return stream.size() >= 8 && get16(stream, 0) == Bof && get16(stream, 4) == 0x0600;
}

// Whether the workbook's global records hold a FILEPASS: the rest is encrypted.
bool encrypted(const QByteArray &stream)
{
    constexpr quint16 Eof = 0x000A, FilePass = 0x002F;
    for (qsizetype at = 0; at + 4 <= stream.size(); at += 4 + get16(stream, at + 2)) {
        const quint16 type = get16(stream, at);
        if (type == FilePass)
            return true;
        if (type == Eof)
            break;
    }
    return false;
}

// A BIFF8 workbook stream whose records stay inside the stream, whose texts stay inside their
// records, whose sheets each end before the next begins, where the workbook says they begin.
// libfreexl 1.0.6 reads past its buffers on texts that claim more characters than their record
// holds, and loses memory on a sheet that starts inside another, so it is handed only streams that
// pass this check.
class StreamCheck
{
public:
    explicit StreamCheck(const QByteArray &stream) : m_stream(stream) {}

    bool plausible()
    {
        constexpr quint16 Continue = 0x003C, Sst = 0x00FC, BoundSheet = 0x0085, Format = 0x041E,
                          Label = 0x0204, RString = 0x00D6, String = 0x0207;
        constexpr quint16 Eof = 0x000A, Globals = 0x0005, Worksheet = 0x0010;
        if (!isBiff8(m_stream))
            return false;
        int depth = 0; // of BOF ... EOF: a chart may stand inside a sheet, a sheet may not
        QSet<qsizetype> substreams; // where each BOF ... EOF begins
        QList<qsizetype> sheets;    // where the BOUNDSHEET records say the sheets begin
        for (qsizetype at = 0; at + 4 <= m_stream.size();) {
            const quint16 type = get16(m_stream, at);
            const qsizetype length = get16(m_stream, at + 2);
            const qsizetype data = at + 4;
            if (data + length > m_stream.size())
                return false;
            if (type == Bof) {
                const quint16 kind = length >= 4 ? get16(m_stream, data + 2) : 0;
                if (depth > 0 && (kind == Globals || kind == Worksheet))
                    return false;
                if (depth == 0) {
                    m_sheet = Sheet();
                    m_sheet.isWorksheet = kind == Worksheet;
                    substreams.insert(at);
                }
                ++depth;
            }
            if (type == Eof && (length != 0 || --depth < 0))
                return false;
            if (type == BoundSheet && length >= 4)
                sheets << qFromLittleEndian<quint32>(m_stream.constData() + data);
            if (depth == 1 && m_sheet.isWorksheet && !cellFits(type, data, length))
                return false;
            if (type == Sst) {
                m_segments = {{data + 8, data + length}};
                for (qsizetype next = data + length;
                     next + 4 <= m_stream.size() && get16(m_stream, next) == Continue;
                     next += 4 + get16(m_stream, next + 2))
                    m_segments.append({next + 4, next + 4 + get16(m_stream, next + 2)});
                if (length < 8 || m_segments.last().second > m_stream.size() ||
                    !sharedStrings(qFromLittleEndian<quint32>(m_stream.constData() + data + 4)))
                    return false;
            }
            const qsizetype textAt = type == BoundSheet                 ? 6
                                     : type == Format                   ? 2
                                     : type == Label || type == RString ? 6
                                     : type == String                   ? 0
                                                                        : -1;
            if (textAt >= 0 && !textFits(data + textAt, data + length, type != BoundSheet))
                return false;
            at = data + length;
        }
        return depth == 0 && std::all_of(sheets.begin(), sheets.end(), [&](qsizetype sheet) {
                   return substreams.contains(sheet);
               });
    }

private:
    // A worksheet's cells lie inside the one DIMENSIONS record before them (libfreexl 1.0.6
    // sizes its cell table by it and writes past it otherwise), each written once.
    bool cellFits(quint16 type, qsizetype data, qsizetype length)
    {
        constexpr quint16 Dimensions = 0x0200, Number = 0x0203, LabelSst = 0x00FD, Label = 0x0204,
                          Rk = 0x027E, BoolErr = 0x0205, Blank = 0x0201, Formula = 0x0006,
                          RString = 0x00D6, MulRk = 0x00BD, MulBlank = 0x00BE;
        if (type == Dimensions) {
            if (m_sheet.dimensions || length < 14)
                return false;
            m_sheet.dimensions = true;
            m_sheet.firstRow = qFromLittleEndian<quint32>(m_stream.constData() + data);
            m_sheet.endRow = qFromLittleEndian<quint32>(m_stream.constData() + data + 4);
            m_sheet.firstColumn = get16(m_stream, data + 8);
            m_sheet.endColumn = get16(m_stream, data + 10);
            return m_sheet.firstRow <= m_sheet.endRow && m_sheet.endRow <= 65536 &&
                   m_sheet.firstColumn <= m_sheet.endColumn && m_sheet.endColumn <= 256;
        }
        qsizetype least = 0;
        switch (type) {
        case Number:
            least = 14;
            break;
        case LabelSst:
        case Rk:
            least = 10;
            break;
        case BoolErr:
            least = 8;
            break;
        case Blank:
        case Label:
        case RString:
            least = 6;
            break;
        case Formula:
            least = 20;
            break;
        case MulRk:
        case MulBlank:
            least = 8;
            break;
        default:
            return true; // no cell
        }
        if (!m_sheet.dimensions || length < least)
            return false;
        const quint32 row = get16(m_stream, data);
        const quint16 first = get16(m_stream, data + 2);
        const quint16 last =
            type == MulRk || type == MulBlank ? get16(m_stream, data + length - 2) : first;
        if (type == MulRk && (length - 6) % 6 != 0)
            return false;
        if (type == MulBlank && (length - 6) % 2 != 0)
            return false;
        if ((type == MulRk || type == MulBlank) &&
            qsizetype(last) - first + 1 != (length - 6) / (type == MulRk ? 6 : 2))
            return false;
        if (type == LabelSst &&
            qFromLittleEndian<quint32>(m_stream.constData() + data + 6) >= m_strings)
            return false;
        if (row < m_sheet.firstRow || row >= m_sheet.endRow || first < m_sheet.firstColumn ||
            first > last || last >= m_sheet.endColumn)
            return false;
        // A cell written twice (libfreexl 1.0.6 loses the first text).
        for (quint32 column = first; column <= last; ++column) {
            const qsizetype before = m_sheet.cells.size();
            m_sheet.cells.insert(row * 256 + column);
            if (m_sheet.cells.size() == before)
                return false;
        }
        return true;
    }

    // A text with a one- or two-byte character count and its flags inside [at, end).
    bool textFits(qsizetype at, qsizetype end, bool longCount) const
    {
        const qsizetype head = longCount ? 3 : 2;
        if (at + head > end)
            return false;
        const qsizetype count = longCount ? get16(m_stream, at) : quint8(m_stream[at]);
        const bool wide = m_stream[at + head - 1] & 1;
        return at + head + count * (wide ? 2 : 1) <= end;
    }

    // Skips n bytes of the shared strings, which may run on into the next CONTINUE record.
    bool take(qsizetype n)
    {
        while (n > 0) {
            if (m_segment >= m_segments.size())
                return false;
            auto &[at, end] = m_segments[m_segment];
            if (at >= end) {
                ++m_segment;
                continue;
            }
            const qsizetype step = qMin(n, end - at);
            at += step;
            n -= step;
        }
        return true;
    }

    // Characters may run on into the next record too, which then starts with their flags.
    bool takeCharacters(qsizetype count, bool wide)
    {
        while (count > 0) {
            if (m_segment >= m_segments.size())
                return false;
            auto &[at, end] = m_segments[m_segment];
            if (at >= end) {
                if (++m_segment >= m_segments.size())
                    return false;
                auto &[nextAt, nextEnd] = m_segments[m_segment];
                if (nextAt >= nextEnd)
                    return false;
                wide = m_stream[nextAt++] & 1; // a run on starts with its flags
                continue;
            }
            const qsizetype unit = wide ? 2 : 1;
            const qsizetype n = qMin(count, (end - at) / unit);
            if (n == 0)
                return false; // half a character
            at += n * unit;
            count -= n;
        }
        return true;
    }

    qsizetype readBytes(qsizetype n)
    {
        // The value of up to four bytes, read across records.
        qsizetype value = 0;
        for (qsizetype i = 0; i < n; ++i) {
            while (m_segment < m_segments.size() &&
                   m_segments[m_segment].first >= m_segments[m_segment].second)
                ++m_segment;
            if (m_segment >= m_segments.size())
                return -1;
            value |= qsizetype(quint8(m_stream[m_segments[m_segment].first++])) << (8 * i);
        }
        return value;
    }

    bool sharedStrings(quint32 unique)
    {
        m_strings = unique;
        m_segment = 0;
        for (quint32 i = 0; i < unique; ++i) {
            const qsizetype count = readBytes(2);
            const qsizetype flags = readBytes(1);
            if (count < 0 || flags < 0)
                return false;
            const qsizetype runs = flags & 0x08 ? readBytes(2) : 0;
            const qsizetype extra = flags & 0x04 ? readBytes(4) : 0;
            if (runs < 0 || extra < 0 || !takeCharacters(count, flags & 1) ||
                !take(4 * runs + extra))
                return false;
        }
        return true;
    }

    const QByteArray &m_stream;
    QList<std::pair<qsizetype, qsizetype>> m_segments; // [begin, end) of SST and CONTINUE data
    qsizetype m_segment = 0;
    quint32 m_strings = 0; // in the shared string table
    struct Sheet
    {
        bool isWorksheet = false;
        bool dimensions = false;
        quint32 firstRow = 0, endRow = 0;
        quint16 firstColumn = 0, endColumn = 0;
        QSet<quint32> cells; // written already: row * 256 + column
    } m_sheet;
};

} // namespace

QString activeSheetName(const QByteArray &stream)
{
    constexpr quint16 Eof = 0x000A, Window1 = 0x003D, BoundSheet = 0x0085;
    QStringList sheets;
    QList<bool> worksheet;
    int active = 0;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = get16(stream, at);
        const qsizetype length = get16(stream, at + 2);
        const qsizetype data = at + 4;
        if (data + length > stream.size())
            break;
        if (at == 0 && !isBiff8(stream))
            return {};
        if (type == Eof)
            break;
        if (type == Window1 && length >= 12)
            active = get16(stream, data + 10);
        if (type == BoundSheet && length >= 8) {
            const int count = quint8(stream[data + 6]);
            const bool wide = stream[data + 7] & 1;
            const qsizetype bytes = count * (wide ? 2 : 1);
            if (8 + bytes > length)
                break;
            QString name;
            for (int i = 0; i < count; ++i)
                name += wide ? QChar(get16(stream, data + 8 + 2 * i))
                             : QChar(quint8(stream[data + 8 + i]));
            sheets << name;
            worksheet << (stream[data + 5] == 0);
        }
        at = data + length;
    }
    return active < sheets.size() && worksheet[active] ? sheets[active] : QString();
}

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

void XlsReader::fail(Failure failure, const QString &reason)
{
    m_failure = failure;
    m_reason = reason;
}

bool XlsReader::open(const QString &path)
{
    if (m_handle) {
        freexl_close(m_handle);
        m_handle = nullptr;
    }
    m_failure = Failure::None;
    m_reason.clear();
    m_sheetName.clear();
    m_rows = m_columns = 0;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(Failure::Unreadable, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    if (!bytes.startsWith(CompoundSignature)) {
        fail(Failure::NotWorkbook, QStringLiteral("no compound file"));
        return false;
    }
    bool damaged = false;
    std::optional<QByteArray> stream;
    for (const char *name : {"Workbook", "Book"})
        if (!stream)
            stream = compoundStream(bytes, QLatin1String(name), &damaged);
    if (!stream || !isBiff8(*stream)) {
        fail(damaged ? Failure::Damaged : Failure::NotWorkbook,
             QStringLiteral("no Excel 97-2003 workbook stream"));
        return false;
    }
    if (encrypted(*stream)) {
        fail(Failure::Protected, QStringLiteral("encrypted"));
        return false;
    }
    if (!StreamCheck(*stream).plausible()) {
        fail(Failure::Damaged, QStringLiteral("a record or text runs past its end"));
        return false;
    }
    // libfreexl reads the checked stream from a compound file of ours: what it makes of a
    // damaged container of another writer is not ours to check.
    m_copy = std::make_unique<QTemporaryFile>();
    if (!m_copy->open() || m_copy->write(compoundFile(QStringLiteral("Workbook"), *stream)) < 0 ||
        !m_copy->flush()) {
        fail(Failure::Unreadable, m_copy->errorString());
        return false;
    }

    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(m_copy->fileName()).constData(), &handle);
    // freexl may also answer OK without a handle (a text running on over more than two
    // records, in 1.0.6).
    if (opened != FREEXL_OK || !handle) {
        // The library wants its handle closed even after a failed open.
        if (handle)
            freexl_close(handle);
        fail(Failure::Damaged, QStringLiteral("libfreexl %1").arg(opened));
        return false;
    }
    m_handle = handle;

    unsigned int sheets = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        fail(Failure::Damaged, QStringLiteral("libfreexl: no workbook information"));
        return false;
    }
    if (sheets == 0) {
        fail(Failure::Damaged, QStringLiteral("libfreexl: no worksheet"));
        return false;
    }

    // freexl does not say which sheet the workbook shows first: read it from the stream and
    // find that sheet by name among freexl's worksheets.
    const QString active = activeSheetName(*stream);
    unsigned short index = 0;
    for (unsigned short i = 0; i < sheets && !active.isEmpty(); ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, i, &name) == FREEXL_OK && name &&
            QString::fromUtf8(name) == active) {
            index = i;
            break;
        }
    }
    const char *name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, index) != FREEXL_OK ||
        freexl_get_worksheet_name(m_handle, index, &name) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        fail(Failure::Damaged, QStringLiteral("libfreexl: the sheet cannot be read"));
        return false;
    }
    m_sheetName = name ? QString::fromUtf8(name) : QString();
    // Counts, not last indices.
    m_rows = int(qMin<unsigned int>(rows, 65536));
    m_columns = columns;
    return true;
}

QVariant XlsReader::cell(int row, int column) const
{
    if (!m_handle || m_failure != Failure::None || row < 0 || column < 0 || row >= m_rows ||
        column >= m_columns)
        return {};
    FreeXL_CellValue value;
    if (freexl_get_cell_value(m_handle, unsigned(row), (unsigned short)(column), &value) !=
        FREEXL_OK)
        return {};
    switch (value.type) {
    case FREEXL_CELL_INT:
        return double(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return value.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return value.value.text_value ? QVariant(QString::fromUtf8(value.value.text_value))
                                      : QVariant();
    default:
        return {};
    }
}

} // namespace kzr::reports
