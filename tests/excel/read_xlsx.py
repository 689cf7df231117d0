#!/usr/bin/env python3
"""Prints the cells of a workbook's first worksheet, one line each:
row, column, openpyxl's data type and the value with \\, tab, CR and LF escaped.
The first line gives the worksheet's dimensions."""
import sys

import openpyxl


def escaped(value):
    text = str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    print(f"sheets={len(book.worksheets)} rows={sheet.max_row} columns={sheet.max_column}")
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                print(f"{cell.row}\t{cell.column}\t{cell.data_type}\t{escaped(cell.value)}")


if __name__ == "__main__":
    main()
