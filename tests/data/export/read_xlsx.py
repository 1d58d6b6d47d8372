# Prints what a spreadsheet program finds in an exported workbook, one fact a line.
import sys
import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
print("sheets", book.sheetnames)
sheet = book["RESPUESTAS"]
print("freeze", sheet.freeze_panes)
print("filter", sheet.auto_filter.ref)
print("size", sheet.max_row, sheet.max_column)
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        if hasattr(value, "strftime"):
            value = value.strftime("%Y-%m-%d") + " " + cell.number_format
        cells.append("" if value is None else str(value))
    print("|".join(cells))
