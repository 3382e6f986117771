# Prints every cell of the first sheet of a worksheet file as "row<TAB>column<TAB>kind<TAB>value",
# kind "n" for a number (printed with repr) and "s" for a text, read as code page 950.
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1], encoding_override="cp950")
sheet = book.sheet_by_index(0)
for row in range(sheet.nrows):
    for column in range(sheet.ncols):
        cell = sheet.cell(row, column)
        if cell.ctype == xlrd.XL_CELL_NUMBER:
            print("%d\t%d\tn\t%r" % (row, column, cell.value))
        elif cell.ctype == xlrd.XL_CELL_TEXT:
            print("%d\t%d\ts\t%s" % (row, column, cell.value))
