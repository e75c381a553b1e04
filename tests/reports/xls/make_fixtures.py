#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the import tests with writers other than ours.

values.xls    by python3-xlwt: typed cells (texts, numbers, a boolean, an error value, a date,
              a 20,000-character text in the shared text table).
formulas.xls  by LibreOffice (libreoffice-calc-nogui) from a flat ODF sheet: formula cells with
              the results Calc stored for them (number, text, boolean, error, a long text).

values.xlsx, formulas.xlsx
              the same sheets saved by LibreOffice as Office Open XML workbooks (shared texts,
              formula cells with their stored results).
active.xlsx   by python3-openpyxl: two sheets, the second one active.

Run once from this folder: /usr/bin/python3 make_fixtures.py. The tests only read the files.
"""
import os
import shutil
import subprocess
import tempfile
from xml.sax.saxutils import escape, quoteattr

import xlwt

HEADING = ["Name", "L", "a", "b", "dE", "C", "M", "Y", "K", "D-Tol", "Descr"]
HERE = os.path.dirname(os.path.abspath(__file__))


def long_text(n):
    """n characters that do not repeat at the boundaries of the records."""
    text = ""
    i = 0
    while len(text) < n:
        text += str(i) + "-"
        i += 1
    return text[:n]


def values():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Colors")
    dated = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for column, name in enumerate(HEADING):
        sheet.write(0, column, name)
    rows = [
        ["Cyan", 55, -37, -50, 2, 1.45, 0.1, 0.05, 0.02, 0.04, "process"],
        ["Letters", "abc", 0, 0],
        ["No L", None, 0, 0],
        ["Bright", 1e6, 0, 0],
        ["Red", 50, -999, 0],
        ["Boolean", True, 0, 0],
        ["Comma", "51,2", "3", " -4.5 ", None, None, None, None, None, None, 42],
        ["Bad dE", 50, 0, 0, "x"],
        ["Dense", 50, 0, 0, 3, 7.5],
        ["Error", "#DIV/0!", 0, 0],
        ["Long", 60, 1, 2, 3, 1, 1, 1, 1, 0.05, long_text(20000)],
        ["Dated", 70, 0, 0, 3, 1, 1, 1, 1, 0.05, "date"],
        ["Cyan", 1, 2, 3],
        [None, 10, 10, 10],
        ["After", 80, 0, 0],
    ]
    for r, row in enumerate(rows, start=1):
        for column, value in enumerate(row):
            if value is None:
                continue
            if value == "#DIV/0!":
                sheet.row(r).set_cell_error(column, value)
            elif value == "date":
                sheet.write(r, column, 45415.0, dated)  # 2024-05-03
            else:
                sheet.write(r, column, value)
    book.save(os.path.join(HERE, "values.xls"))


def cell(value):
    if value is None:
        return "<table:table-cell/>"
    if isinstance(value, (int, float)):
        return '<table:table-cell office:value-type="float" office:value="%r"/>' % value
    if value.startswith("="):
        return "<table:table-cell table:formula=%s/>" % quoteattr("of:" + value)
    return ('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
            % escape(value))


def formulas():
    rows = [
        HEADING,
        ["Sum", "=20+30", 0, 0],
        ['="Form"&"ula"', 40, 0, 0],
        ["=1+1", 30, 0, 0],
        ["Boolean L", "=1=1", 0, 0],
        ["Error L", "=1/0", 0, 0],
        ["Text L", '="abc"', 0, 0],
        ["Text number", '="12,5"', 0, 0],
        ["=NA()", 50, 0, 0],
        ["Big", "=10^6", 0, 0],
        ["Long", 60, 0, 0, 3, 1, 1, 1, 1, 0.05, '=REPT("ab";10000)'],
        ['=""', 50, 0, 0],
        ["After", 50, 0, 0],
    ]
    body = "".join("<table:table-row>%s</table:table-row>" % "".join(cell(v) for v in row)
                   for row in rows)
    document = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
        ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
        ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
        ' xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"'
        ' office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
        '<office:body><office:spreadsheet><table:table table:name="Colors">%s</table:table>'
        '</office:spreadsheet></office:body></office:document>' % body)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "formulas.fods")
        with open(source, "w", encoding="utf-8") as out:
            out.write(document)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile",
                        "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", work,
                        source], check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, "formulas.xls"), os.path.join(HERE, "formulas.xls"))


def as_xlsx():
    with tempfile.TemporaryDirectory() as work:
        for name in ("values", "formulas"):
            subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile",
                            "--headless", "--convert-to", "xlsx:Calc MS Excel 2007 XML",
                            "--outdir", work, os.path.join(HERE, name + ".xls")],
                           check=True, stdout=subprocess.DEVNULL)
            shutil.copy(os.path.join(work, name + ".xlsx"), os.path.join(HERE, name + ".xlsx"))


def active():
    import openpyxl
    book = openpyxl.Workbook()
    first = book.active
    first.title = "First"
    first.append(HEADING)
    first.append(["Not this", 10, 0, 0])
    second = book.create_sheet("Second")
    second.append(HEADING)
    second.append(["This", 20, 1, 2])
    book.active = 1
    book.save(os.path.join(HERE, "active.xlsx"))


values()
formulas()
as_xlsx()
active()
