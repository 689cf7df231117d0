#!/usr/bin/env python3
"""Prints the cells of a workbook's first worksheet, one line each:
row, column, openpyxl's data type and the value with \\, tab, CR and LF escaped.
The first line gives the worksheet's dimensions, the second its frozen
panes, autofilter and bold header cells, the third its column widths."""
import sys

import openpyxl


def escaped(value):
    text = str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    print(f"sheets={len(book.worksheets)} rows={sheet.max_row} columns={sheet.max_column}")
    bold = sum(1 for cell in sheet[1] if cell.font is not None and cell.font.b)
    print(f"freeze={sheet.freeze_panes} filter={sheet.auto_filter.ref} bold header cells={bold}")
    widths = [sheet.column_dimensions[openpyxl.utils.get_column_letter(c)].width for c in range(1, sheet.max_column + 1)]
    print("widths=" + ",".join(f"{w:g}" for w in widths))
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                print(f"{cell.row}\t{cell.column}\t{cell.data_type}\t{escaped(cell.value)}")


if __name__ == "__main__":
    main()
