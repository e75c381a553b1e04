#include "reports/XlsReader.h"

#include "reports/CompoundFile.h"

#include <QFile>
#include <QStringList>
#include <QtEndian>
#include <freexl.h>

namespace kzr::reports {

namespace {

quint16 get16(const QByteArray &in, qsizetype at)
{
    return qFromLittleEndian<quint16>(in.constData() + at);
}

} // namespace

QString activeSheetName(const QByteArray &stream)
{
    constexpr quint16 Bof = 0x0809, Eof = 0x000A, Window1 = 0x003D, BoundSheet = 0x0085;
    QStringList sheets;
    QList<bool> worksheet;
    int active = 0;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const quint16 type = get16(stream, at);
        const qsizetype length = get16(stream, at + 2);
        const qsizetype data = at + 4;
        if (data + length > stream.size())
            break;
        if (at == 0 && (type != Bof || length < 2 || get16(stream, data) != 0x0600))
            return {}; // not BIFF8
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

    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // freexl may also answer OK without a handle (a text running on over more than two
    // records, in 1.0.6).
    if (opened != FREEXL_OK || !handle) {
        // The library wants its handle closed even after a failed open.
        if (handle)
            freexl_close(handle);
        fail(opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND ? Failure::NotWorkbook : Failure::Damaged,
             QStringLiteral("libfreexl %1").arg(opened));
        return false;
    }
    m_handle = handle;

    unsigned int password = 0, sheets = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &password) != FREEXL_OK ||
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        fail(Failure::Damaged, QStringLiteral("libfreexl: no workbook information"));
        return false;
    }
    if (password == FREEXL_BIFF_OBFUSCATED) {
        fail(Failure::Protected, QStringLiteral("libfreexl: encrypted"));
        return false;
    }
    if (sheets == 0) {
        fail(Failure::Damaged, QStringLiteral("libfreexl: no worksheet"));
        return false;
    }

    // freexl does not say which sheet the workbook shows first: read it from the stream and
    // find that sheet by name among freexl's worksheets.
    QString active;
    for (const char *stream : {"Workbook", "Book"})
        if (const auto workbook = compoundStream(bytes, QLatin1String(stream)))
            active = activeSheetName(*workbook);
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
