#!/usr/bin/env python3
"""Reads an Excel book back as a spreadsheet program would and holds it
against the UTF-8 CSV of the same records: the same texts, row by row, every
cell a text cell (whatever its value starts with), the header bold and kept
in view. Prints what differs and exits 1; exits 0 when all agree."""

import csv
import sys

import openpyxl


def csv_rows(path):
    with open(path, encoding="utf-8-sig", newline="") as file:
        rows = list(csv.reader(file))
    # A record line ends in a comma: its last field is no value.
    return [row[:-1] if i > 0 and row and row[-1] == "" else row for i, row in enumerate(rows)]


def main(book_path, csv_path):
    sheet = openpyxl.load_workbook(book_path).worksheets[0]
    faults = []
    book_rows = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None and cell.data_type != "s":
                faults.append(f"{cell.coordinate} is of type {cell.data_type}: {cell.value!r}")
        book_rows.append(["" if cell.value is None else cell.value for cell in row])
    want = csv_rows(csv_path)
    if len(book_rows) != len(want):
        faults.append(f"{len(book_rows)} rows in the book, {len(want)} in the CSV")
    for number, (got, expected) in enumerate(zip(book_rows, want), start=1):
        # Trailing empty cells are not written; the CSV has every column.
        got = got + [""] * (len(expected) - len(got))
        if got != expected:
            faults.append(f"row {number}: {got!r} != {expected!r}")
    if not sheet["A1"].font.b:
        faults.append("the header is not bold")
    if sheet.freeze_panes != "A2":
        faults.append(f"panes frozen at {sheet.freeze_panes!r}, not below the header")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
