/*
 * Checks measurement values, given as text or as numbers, against two ranges for each field: the
 * field's plausible range, and the range its record can carry once the value is scaled by its
 * decimals and rounded to a whole number. Library rows are checked against the plausible range,
 * with empty cells allowed. Book and ISO downloads are checked only against the record's range,
 * and the first failing cell is reported with its row and column. Every lookup indexes Limits by
 * ValueField, so its entries must stay in that enum's order.
 */
#include "data/FieldLimits.h"

#include "core/NumberText.h"

#include <array>
#include <cmath>

namespace kzr::data {

namespace {

// A signed 16-bit field and an unsigned 8-bit one at a scale of 10^decimals.
constexpr double Signed16Min = -32768.0;
constexpr double Signed16Max = 32767.0;
constexpr double Unsigned8Max = 255.0;

// In the order of ValueField. Densities above 5 are beyond what a reflection densitometer reads;
// a* and b* beyond ±150 lie outside every printable colour.
const std::array<FieldLimit, 11> Limits{{
    {"L", 1, Signed16Min / 10, Signed16Max / 10, 0.0, 100.0},
    {"a", 1, Signed16Min / 10, Signed16Max / 10, -150.0, 150.0},
    {"b", 1, Signed16Min / 10, Signed16Max / 10, -150.0, 150.0},
    {"dE", 1, 0.0, Unsigned8Max / 10, 0.0, Unsigned8Max / 10},
    {"C", 3, Signed16Min / 1000, Signed16Max / 1000, 0.0, 5.0},
    {"M", 3, Signed16Min / 1000, Signed16Max / 1000, 0.0, 5.0},
    {"Y", 3, Signed16Min / 1000, Signed16Max / 1000, 0.0, 5.0},
    {"K", 3, Signed16Min / 1000, Signed16Max / 1000, 0.0, 5.0},
    {"D-Tol", 3, Signed16Min / 1000, Signed16Max / 1000, 0.0, 5.0},
    {"Tone", 0, Signed16Min, Signed16Max, -100.0, 100.0},
    {"Tol", 0, 0.0, Unsigned8Max, 0.0, 100.0},
}};

// Library field names; the ISO table's tone fields have none there.
constexpr int LibraryFields = 9;

} // namespace

// The enum's value is the index into Limits, so a field added to ValueField needs its entry at the
// same place.
const FieldLimit &fieldLimit(ValueField field)
{
    return Limits[std::size_t(field)];
}

// Only the first LibraryFields entries are searched, so "Tone" and "Tol" never match. The
// comparison ignores case, so "de" finds dE.
std::optional<ValueField> valueFieldNamed(QStringView name)
{
    for (int i = 0; i < LibraryFields; ++i) {
        if (name.compare(QLatin1String(Limits[i].name), Qt::CaseInsensitive) == 0)
            return ValueField(i);
    }
    return std::nullopt;
}

// Surrounding space is trimmed first. Accepts an optional sign, digits with at most one point or
// comma, and an optional exponent. A comma becomes a point, so "1,5" reads as 1.5. Anything left
// after these fails, so "1.2.3" stops at the second point and is refused.
std::optional<double> parseNumber(QStringView text)
{
    const QStringView s = text.trimmed();
    QString plain;
    plain.reserve(s.size());
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        plain += s[i++];
    bool digits = false;
    bool separator = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
            plain += c;
        } else if ((c == u'.' || c == u',') && !separator) {
            separator = true;
            plain += u'.';
        } else {
            break;
        }
    }
    // A lone sign or separator ("-", ".") has no digit and is refused, while ".5" passes as 0.5.
    if (!digits)
        return std::nullopt;
    // An exponent, as the library writes very small or large numbers ("1e-05").
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        plain += u'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            plain += s[i++];
        const qsizetype exponent = i;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            plain += s[i];
        // An "e" with no digits after it ("2e" or "2e-") is not a number.
        if (i == exponent)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // An exponent too large for a double ("1e999") is refused rather than returned as infinity.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ValueCheck checkValue(ValueField field, double value)
{
    const FieldLimit &limit = fieldLimit(field);
    if (!std::isfinite(value) || value < limit.min || value > limit.max)
        return {ValueProblem::OutOfRange, value};
    return {ValueProblem::None, value};
}

// Empty and unreadable text both report 0.0 as their value; only a readable number carries its own
// value into the range check.
ValueCheck checkValue(ValueField field, QStringView text)
{
    if (text.trimmed().isEmpty())
        return {ValueProblem::Empty, 0.0};
    const std::optional<double> value = parseNumber(text);
    if (!value)
        return {ValueProblem::NotNumber, 0.0};
    return checkValue(field, *value);
}

// For example, L has one decimal. 3276.75 scales to 32767.5, which rounds to even as 32768 and is
// refused; 3276.74 rounds to 32767 and fits.
bool fitsRecord(ValueField field, double value)
{
    const FieldLimit &limit = fieldLimit(field);
    const double scale = std::pow(10.0, limit.decimals);
    // The record's own rounding: to the nearest whole number, halves to even.
    const double rounded = std::nearbyint(value * scale);
    // The bounds are rounded too, because a bound such as 3276.7 times 10 need not come out as
    // exactly 32767 in a double.
    return std::isfinite(rounded) && rounded >= std::nearbyint(limit.recordMin * scale) &&
           rounded <= std::nearbyint(limit.recordMax * scale);
}

const std::array<CellField, 9> &bookRowFields()
{
    using namespace device;
    static const std::array<CellField, 9> fields{{
        {ColL, ValueField::L},
        {Cola, ValueField::a},
        {Colb, ValueField::b},
        {ColdE, ValueField::dE},
        {ColC, ValueField::C},
        {ColM, ValueField::M},
        {ColY, ValueField::Y},
        {ColK, ValueField::K},
        {ColDTol, ValueField::DTol},
    }};
    return fields;
}

// Empty cells are skipped. The first cell that fails, in bookRowFields order, is returned with its
// text.
std::optional<CellProblem> checkLibraryRow(const device::BookRow &row)
{
    for (const CellField &cell : bookRowFields()) {
        const QString &text = row[cell.column];
        if (text.trimmed().isEmpty())
            continue;
        const ValueCheck check = checkValue(cell.field, text);
        if (!check.ok())
            return CellProblem{cell.field, text, check};
    }
    return std::nullopt;
}

namespace {

std::optional<CellProblem> recordProblem(ValueField field, const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt; // sent as 0
    // The record's encoder reads a cell as GetReal does, which passes over one per-cent sign and
    // one double quote ("75%" in a tone value).
    QString number = text;
    // Only the first per-cent sign and the first double quote are removed, so "75%" reads as 75
    // but "75%%" stays unreadable.
    for (const QChar ignored : {u'%', u'"'})
        if (const qsizetype at = number.indexOf(ignored); at >= 0)
            number.remove(at, 1);
    const std::optional<double> value = parseNumber(number);
    if (!value)
        return CellProblem{field, text, {ValueProblem::NotNumber, 0.0}};
    if (!fitsRecord(field, *value))
        return CellProblem{field, text, {ValueProblem::OutOfRange, *value}};
    return std::nullopt;
}

} // namespace

// Unlike checkLibraryRow, this ignores the plausible range and checks only what the record can
// carry, and empty cells pass.
std::optional<CellProblem> checkRecordRow(const device::BookRow &row)
{
    for (const CellField &cell : bookRowFields()) {
        if (auto problem = recordProblem(cell.field, row[cell.column]))
            return problem;
    }
    return std::nullopt;
}

namespace {

// The first of ISO entry k's cells the record cannot carry, with its place among the four.
std::optional<std::pair<int, CellProblem>> isoRecordProblem(int k, const device::IsoFields &cells)
{
    // Entries before IsoColourEntries carry L, a, b and dE; later ones carry three tone values and
    // a tone tolerance.
    const bool colour = k < device::IsoColourEntries;
    const ValueField fields[4] = {
        colour ? ValueField::L : ValueField::Tone, colour ? ValueField::a : ValueField::Tone,
        colour ? ValueField::b : ValueField::Tone, colour ? ValueField::dE : ValueField::ToneTol};
    for (int i = 0; i < 4; ++i) {
        if (auto problem = recordProblem(fields[i], cells[std::size_t(i)]))
            return std::pair{i, *problem};
    }
    return std::nullopt;
}

} // namespace

std::optional<CellProblem> checkIsoRecord(int k, const device::IsoFields &cells)
{
    if (const auto problem = isoRecordProblem(k, cells))
        return problem->second;
    return std::nullopt;
}

std::optional<DownloadProblem>
checkBookDownload(const std::array<device::BookRow, device::BookPlaces> &rows)
{
    for (int r = 0; r < device::BookPlaces; ++r) {
        const device::BookRow &row = rows[std::size_t(r)];
        // Places that hold no reference are not checked.
        if (!device::holdsReference(row))
            continue;
        if (const std::optional<CellProblem> problem = checkRecordRow(row)) {
            // Each field appears once in bookRowFields, so the failing field leads back to exactly
            // one column. The row is reported counting from 1.
            for (const CellField &cell : bookRowFields())
                if (cell.field == problem->field)
                    return DownloadProblem{r + 1, cell.column, *problem};
        }
    }
    return std::nullopt;
}

std::optional<DownloadProblem>
checkIsoDownload(const std::array<device::IsoFields, device::IsoEntries> &entries)
{
    for (int k = 0; k < device::IsoEntries; ++k) {
        if (const auto problem = isoRecordProblem(k, entries[std::size_t(k)])) {
            const device::IsoPlace place = device::isoEntryPlace(k);
            // The column is the entry's first column plus the failing cell's place among the four,
            // from 0 to 3.
            return DownloadProblem{place.row, place.column + problem->first, problem->second};
        }
    }
    return std::nullopt;
}

// Written with the field's own number of decimals, for example one for L and three for C.
QString fieldValueText(ValueField field, double value)
{
    return kzr::core::fixedText(value, fieldLimit(field).decimals);
}

} // namespace kzr::data
