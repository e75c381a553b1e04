#pragma once

// Reads an .xls file with python3-xlrd, a reader that shares no code with ours. The system's
// python is called: another python3 earlier on the PATH may lack xlrd. A missing reader fails
// the test.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace xlrd {

// Per sheet: name, nrows, ncols, selected, widths {column: width}, and the cells of the first
// `rows` rows and of the last row as [type, value, bold, font name, font height]. Types are
// xlrd's: 0 empty, 1 text, 2 number, 3 date (value in ISO form), 4 boolean.
inline QJsonObject read(const QString &path, int rows = 100)
{
    static const char *const script = R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
limit = int(sys.argv[2])
def cell(sheet, r, c):
    x = sheet.cell(r, c)
    v = x.value
    if x.ctype == xlrd.XL_CELL_DATE:
        v = xlrd.xldate.xldate_as_datetime(v, book.datemode).isoformat()
    font = book.font_list[book.xf_list[x.xf_index].font_index] if x.xf_index is not None else None
    return [x.ctype, v, bool(font and font.bold), font.name if font else "",
            font.height if font else 0]
sheets = []
for s in book.sheets():
    rows = list(range(min(s.nrows, limit)))
    if s.nrows > limit:
        rows.append(s.nrows - 1)
    sheets.append({"name": s.name, "nrows": s.nrows, "ncols": s.ncols,
                   "selected": bool(s.sheet_selected),
                   "widths": {str(c): i.width for c, i in s.colinfo_map.items()},
                   "rows": [[cell(s, r, c) for c in range(s.ncols)] for r in rows]})
print(json.dumps({"sheets": sheets}))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path, QString::number(rows)});
    EXPECT_TRUE(python.waitForFinished(120000)) << "python3 did not finish";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A stream of a compound file, read by xlrd's own compound-file reader, as Latin-1 text.
inline QByteArray compoundStream(const QString &path, const QString &name)
{
    static const char *const script = R"(
import sys, xlrd.compdoc
data = open(sys.argv[1], "rb").read()
sys.stdout.buffer.write(xlrd.compdoc.CompDoc(data).get_named_stream(sys.argv[2]))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path, name});
    EXPECT_TRUE(python.waitForFinished(120000)) << "python3 did not finish";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

} // namespace xlrd
