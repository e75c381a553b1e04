#pragma once

#include <QHash>
#include <QString>

namespace kzr::reports {

// One cell as a spreadsheet program shows it; a formula cell by the result it stored.
struct XlsCell
{
    enum class Kind {
        Empty,
        Number,
        Text,  // a text; a boolean as TRUE or FALSE; a date or time as ISO text
        Error, // an error value, written as the program shows it (#DIV/0!, #N/A, ...)
    };
    Kind kind = Kind::Empty;
    double number = 0.0; // of a Number
    QString text;        // of a Text or an Error

    bool operator==(const XlsCell &) const = default;
};

enum class DateKind { None, Date, Time, DateTime };
// What Excel's built-in number format shows, by its number.
DateKind builtinDateKind(int format);
// What a format code shows, by its letters outside quoted and escaped literals and brackets: y,
// d (and m without h or s) make a date, h and s a time; [h], [m] and [s] are elapsed time.
DateKind formatKind(const QString &format);
// A number cell, or its date or time as ISO text when its format shows one (days since
// 1899-12-30, or since 1904-01-01 in a workbook of the 1904 date system).
XlsCell numberCell(double value, DateKind kind, bool date1904);

// The cells of one sheet, whichever file they come from: what the colour import checks.
class CellGrid
{
public:
    virtual ~CellGrid() = default;
    // One past the last row and column that hold a value.
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    // Empty for a cell without a value and one outside the sheet.
    virtual XlsCell cell(int row, int column) const = 0;
};

// A grid kept in memory, filled cell by cell.
class CellSheet : public CellGrid
{
public:
    int rowCount() const override { return m_rows; }
    int columnCount() const override { return m_columns; }
    XlsCell cell(int row, int column) const override;
    void setCell(int row, int column, const XlsCell &cell);

private:
    int m_rows = 0;
    int m_columns = 0;
    QHash<quint64, XlsCell> m_cells; // by row << 32 | column
};

} // namespace kzr::reports
