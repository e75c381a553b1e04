#include "reports/Cgats.h"

#include "data/Table.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <array>
#include <lcms2.h>
#include <memory>

namespace kzr::reports {

namespace {

struct Column
{
    const char *cgats;
    const char *field; // the library's or the log's field
    bool text = false;
};

// The library's colours in the order the import's sheet has them (SAMPLE_ID comes first).
constexpr Column ColourColumns[] = {{"SAMPLE_NAME", "Name", true},
                                    {"LAB_L", "L"},
                                    {"LAB_A", "a"},
                                    {"LAB_B", "b"},
                                    {"DE_TOLERANCE", "dE"},
                                    {"D_RED", "C"},
                                    {"D_GREEN", "M"},
                                    {"D_BLUE", "Y"},
                                    {"D_VIS", "K"},
                                    {"D_TOLERANCE", "D-Tol"},
                                    {"DESCRIPTION", "Descr", true}};

constexpr Column LogColumns[] = {{"REFERENCE", "REF", true},
                                 {"MEASUREMENT_DATE", "DATETIME", true},
                                 {"LAB_L", "L"},
                                 {"LAB_A", "a"},
                                 {"LAB_B", "b"},
                                 {"DE", "dE"},
                                 {"D_RED", "C"},
                                 {"D_GREEN", "M"},
                                 {"D_BLUE", "Y"},
                                 {"D_VIS", "K"}};

struct ContextDeleter
{
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct It8Deleter
{
    void operator()(void *it8) const { cmsIT8Free(it8); }
};
using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;
using It8 = std::unique_ptr<void, It8Deleter>;

// Little CMS tells what went wrong only to an error handler: the last message is kept in the
// context's user data.
void keepError(cmsContext context, cmsUInt32Number, const char *text)
{
    *static_cast<QString *>(cmsGetContextUserData(context)) = QString::fromUtf8(text);
}

// A value as CGATS data: texts always quoted (Little CMS quotes only those with blanks itself),
// numbers in the shortest form that reads back exactly.
QByteArray dataText(const QVariant &value, bool text)
{
    if (!text)
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    // A quote inside would end the text early, a line break the set.
    QByteArray bytes =
        (value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODate)
                                                : value.toString())
            .toUtf8()
            .replace('"', '\'')
            .replace('\t', ' ')
            .replace('\r', ' ')
            .replace('\n', ' ');
    // Little CMS reads an empty quoted text as the text before it: a blank stands for none.
    if (bytes.isEmpty())
        bytes = " ";
    return bytes.contains(' ') ? bytes : '"' + bytes + '"';
}

// Little CMS holds at most this many sets in one table: more go on in further tables.
constexpr int SetsPerTable = 0x7ffe;

// Writes the rows' values under the columns' CGATS names (a field the rows lack gives 0 or an
// empty text, as a set needs every field); SAMPLE_ID numbers them from 1 across the tables.
template <std::size_t N>
QByteArray cgatsText(const Column (&columns)[N], const QStringList &fieldNames,
                     const QList<QVariantList> &rows)
{
    std::array<qsizetype, N> at{};
    for (std::size_t k = 0; k < N; ++k)
        at[k] = std::find_if(fieldNames.cbegin(), fieldNames.cend(),
                             [&](const QString &name) {
                                 return name.compare(QLatin1String(columns[k].field),
                                                     Qt::CaseInsensitive) == 0;
                             }) -
                fieldNames.cbegin();
    const QByteArray created = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8();
    const It8 it8(cmsIT8Alloc(nullptr));
    for (int first = 0, table = 0; first == 0 || first < rows.size();
         first += SetsPerTable, ++table) {
        const int sets = int(qMin<qsizetype>(rows.size() - first, SetsPerTable));
        cmsIT8SetTable(it8.get(), cmsUInt32Number(table));
        cmsIT8SetSheetType(it8.get(), "CGATS.17");
        cmsIT8SetPropertyStr(it8.get(), "ORIGINATOR", "KALMIR ZR Connect");
        cmsIT8SetPropertyStr(it8.get(), "CREATED", created.constData());
        cmsIT8SetPropertyDbl(it8.get(), "NUMBER_OF_FIELDS", double(N + 1));
        cmsIT8SetPropertyDbl(it8.get(), "NUMBER_OF_SETS", double(sets));
        cmsIT8SetDataFormat(it8.get(), 0, "SAMPLE_ID");
        for (std::size_t k = 0; k < N; ++k)
            cmsIT8SetDataFormat(it8.get(), int(k + 1), columns[k].cgats);
        for (int set = 0; set < sets; ++set) {
            const QVariantList &row = rows[first + set];
            cmsIT8SetDataRowCol(it8.get(), set, 0, QByteArray::number(first + set + 1).constData());
            for (std::size_t k = 0; k < N; ++k)
                cmsIT8SetDataRowCol(it8.get(), set, int(k + 1),
                                    dataText(row.value(at[k]), columns[k].text).constData());
        }
    }
    cmsUInt32Number size = 0;
    cmsIT8SaveToMem(it8.get(), nullptr, &size);
    QByteArray text(qsizetype(size), '\0');
    cmsIT8SaveToMem(it8.get(), text.data(), &size);
    // The count includes the closing zero.
    text.truncate(qsizetype(size) - 1);
    return text;
}

} // namespace

QByteArray libraryCgats(const data::Table &colours)
{
    QList<QVariantList> rows;
    rows.reserve(colours.recordCount());
    const int columns = int(colours.fieldDefs().size());
    for (int row = 0; row < colours.recordCount(); ++row) {
        QVariantList values;
        for (int column = 0; column < columns; ++column)
            values << colours.value(row, column);
        rows << values;
    }
    return cgatsText(ColourColumns, colours.fieldNames(), rows);
}

QByteArray logCgats(const QStringList &fieldNames, const QList<QVariantList> &rows)
{
    return cgatsText(LogColumns, fieldNames, rows);
}

CgatsRead readCgats(const QByteArray &text)
{
    CgatsRead read;
    // Little CMS asserts on an empty text.
    if (text.isEmpty()) {
        read.failure = CgatsRead::Failure::NotCgats;
        read.reason = QStringLiteral("the file is empty");
        return read;
    }
    if (text.size() > MaxCgatsSize) {
        read.failure = CgatsRead::Failure::NotCgats;
        read.reason = QStringLiteral("larger than %1 MB").arg(MaxCgatsSize / (1024 * 1024));
        return read;
    }
    QString error;
    const Context context(cmsCreateContext(nullptr, &error));
    cmsSetLogErrorHandlerTHR(context.get(), keepError);
    const It8 it8(cmsIT8LoadFromMem(context.get(), text.constData(), cmsUInt32Number(text.size())));
    if (!it8) {
        read.failure = CgatsRead::Failure::NotCgats;
        read.reason = error;
        return read;
    }
    // Each table names its own fields; one without a name or L*a*b* holds no colours.
    int row = 1;
    bool colourTable = false;
    for (cmsUInt32Number table = 0; table < cmsIT8TableCount(it8.get()); ++table) {
        cmsIT8SetTable(it8.get(), table);
        const auto fieldAt = [&](const char *name) {
            return cmsIT8FindDataFormat(it8.get(), name);
        };
        int nameField = fieldAt("SAMPLE_NAME");
        if (nameField < 0)
            nameField = fieldAt("SAMPLE_ID");
        QList<int> fields{nameField};
        for (std::size_t k = 1; k < std::size(ColourColumns); ++k)
            fields << fieldAt(ColourColumns[k].cgats);
        if (nameField < 0 || fields[1] < 0 || fields[2] < 0 || fields[3] < 0)
            continue;
        colourTable = true;
        const int sets = int(cmsIT8GetPropertyDbl(it8.get(), "NUMBER_OF_SETS"));
        for (int set = 0; set < sets; ++set, ++row)
            for (int k = 0; k < fields.size(); ++k)
                if (const char *value =
                        fields[k] < 0 ? nullptr : cmsIT8GetDataRowCol(it8.get(), set, fields[k]);
                    value && !QByteArray(value).trimmed().isEmpty())
                    read.sheet.setCell(row, k,
                                       {XlsCell::Kind::Text, 0.0, QString::fromUtf8(value)});
    }
    if (!colourTable) {
        read.failure = CgatsRead::Failure::NoColourFields;
        return read;
    }
    for (int k = 0; k < int(std::size(ColourColumns)); ++k)
        read.sheet.setCell(0, k, {XlsCell::Kind::Text, 0.0, QLatin1String(ColourColumns[k].field)});
    return read;
}

CgatsRead readCgatsFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {CgatsRead::Failure::Unreadable, file.errorString(), {}};
    // The size is checked before the file is held whole.
    return readCgats(file.read(MaxCgatsSize + 1));
}

} // namespace kzr::reports
