#!/usr/bin/python3
"""Reads an Excel book back with openpyxl and fails unless it holds the
tab-separated rows of CELLS, every cell a string (a text starting with "="
stays text, "0120" keeps its zero), the first row bold and frozen below it.
  excel_book_check.py CELLS BOOK
"""
import sys

import openpyxl

cells_path, book_path = sys.argv[1:]
with open(cells_path, encoding="utf-8") as cells:
    expected = [line.rstrip("\n").split("\t") for line in cells]

sheet = openpyxl.load_workbook(book_path).active
faults = []
rows = [list(row) for row in sheet.iter_rows()]
found = [[cell.value for cell in row] for row in rows]
if found != expected:
    faults.append(f"cells {found!r}, expected {expected!r}")
for row_index, row in enumerate(rows):
    for cell in row:
        if cell.data_type != "s":
            faults.append(f"{cell.coordinate} is of type {cell.data_type!r}, not a string")
        if bool(cell.font.b) != (row_index == 0):
            faults.append(f"{cell.coordinate} is {'' if cell.font.b else 'not '}bold")
if sheet.freeze_panes != "A2":
    faults.append(f"frozen at {sheet.freeze_panes!r}, not below the first row")

for fault in faults:
    print(f"{book_path}: {fault}", file=sys.stderr)
sys.exit(1 if faults else 0)
