#include "data/ColourLibrary.h"

#include "core/mymath.h"
#include "data/Database.h"
#include "data/FieldValue.h"
#include "data/Table.h"

using namespace kzr::device;

namespace kzr::data {

namespace {

const QString NameField = QStringLiteral("Name");
const QString DescrField = QStringLiteral("Descr");
const QString RgbField = QStringLiteral("RGB");

// The book columns that hold the library's numbers, and their fields.
constexpr std::pair<int, const char *> NumberFields[] = {
    {ColL, "L"}, {Cola, "a"}, {Colb, "b"}, {ColdE, "dE"},     {ColC, "C"},
    {ColM, "M"}, {ColY, "Y"}, {ColK, "K"}, {ColDTol, "D-Tol"}};

constexpr char CopiedStatus[] = "1";

bool setFields(Table &colours, const QString &name, const BookRow &cells)
{
    bool ok = colours.field(NameField).setString(name) &&
              colours.field(DescrField).setString(cells[ColDescr]);
    for (const auto &[column, field] : NumberFields)
        ok = ok && colours.field(QLatin1String(field)).setDouble(GetReal(cells[column]));
    return ok && colours.field(RgbField).setInteger(cells[ColDisplay].toInt());
}

} // namespace

std::optional<BookRow> bookRowOfColour(Table &colours)
{
    if (!colours.isActive() || colours.recNo() < 0)
        return std::nullopt;
    BookRow row;
    row[ColName] = colours.field(NameField).asString();
    for (const auto &[column, field] : NumberFields)
        row[column] = colours.field(QLatin1String(field)).asString();
    row[ColDescr] = colours.field(DescrField).asString();
    row[ColStatus] = QLatin1String(CopiedStatus);
    // From L, a, b: a stored RGB that disagrees with them is not shown.
    row[ColDisplay] = displayColourCell(row[ColL], row[Cola], row[Colb]);
    return row;
}

std::array<std::optional<BookRow>, BookPlaces> bookRowsOfJob(Table &jobs, Table &colours)
{
    std::array<std::optional<BookRow>, BookPlaces> rows;
    if (!jobs.isActive() || jobs.recNo() < 0)
        return rows;
    for (int slot = 1; slot <= BookPlaces; ++slot) {
        const QString name = jobs.field(QStringLiteral("COLOR%1").arg(slot)).asString();
        // An empty slot is no colour, whatever nameless row the library may hold.
        if (!name.isEmpty() && colours.locate(NameField, name))
            rows[slot - 1] = bookRowOfColour(colours);
    }
    return rows;
}

RowProblem rowProblem(int row, const BookRow &cells)
{
    if (row < 1 || row > BookPlaces)
        return RowProblem::HeaderRow;
    if (!holdsReference(cells))
        return RowProblem::NoReference;
    bool whole = false;
    cells[ColDisplay].toInt(&whole);
    return whole ? RowProblem::None : RowProblem::BadColour;
}

QString proposedName(const BookRow &cells)
{
    QString name = cells[ColName];
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

SaveResult saveBookRow(Table &colours, const QString &name, const BookRow &cells,
                       const std::function<bool()> &confirmOverwrite)
{
    if (!colours.isActive()) {
        colours.refresh(); // refused, with the reason
        return {SaveResult::Failed, colours.lastError()};
    }
    Database *db = colours.database();
    bool confirmed = false;
    for (;;) {
        // BEGIN IMMEDIATE: nobody else writes the file until commit or rollback, so the rows
        // read now are the file's rows when this one is written.
        if (!db->transaction())
            return {SaveResult::Failed, db->lastError()};
        if (!colours.refresh()) {
            db->rollback();
            return {SaveResult::Failed, colours.lastError()};
        }
        const QString stored =
            storedValue(colours.fieldDefs().at(colours.fieldIndex(NameField)), name)->toString();
        const bool exists = colours.locate(NameField, stored);
        if (exists && !confirmed) {
            db->rollback(); // the user is never asked while the file is locked
            if (!confirmOverwrite())
                return {SaveResult::Declined};
            confirmed = true;
            continue;
        }
        const bool written = (exists ? colours.edit() : colours.append()) &&
                             setFields(colours, stored, cells) && colours.post();
        if (!written) {
            const QString why = colours.lastError();
            colours.cancel();
            db->rollback();
            return {SaveResult::Refused, why};
        }
        if (!db->commit()) { // a failed commit is rolled back
            const QString why = db->lastError();
            colours.refresh(); // the posted row is not in the file
            return {SaveResult::Failed, why};
        }
        return {SaveResult::Saved};
    }
}

} // namespace kzr::data
