#pragma once

// Reads an .xlsx file with python3-openpyxl, a reader that shares no code with ours. The system's
// python is called: another python3 earlier on the PATH may lack openpyxl. A missing reader fails
// the test.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>

namespace openpyxl {

// Per sheet: title, whether it is the active one, and its rows as [value, is a date, bold]
// (dates in ISO form).
inline QJsonArray read(const QString &path)
{
    static const char *const script = R"(
import sys, json, datetime, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
def cell(c):
    v = c.value
    if isinstance(v, datetime.datetime):
        v = v.isoformat()
    return [v, c.is_date, bool(c.font.b)]
print(json.dumps([{"title": s.title, "active": s == book.active,
                   "rows": [[cell(c) for c in row] for row in s.iter_rows()]}
                  for s in book.worksheets]))
)";
    QProcess python;
    python.start("/usr/bin/python3", {"-c", script, path});
    EXPECT_TRUE(python.waitForFinished(120000)) << "python3 did not finish";
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

} // namespace openpyxl
