/*
 * Fills a new workbook cell by cell, then formats the sheet through the application's current
 * selection, so the new sheet is activated first.
 */
#include "app/list_export.h"

using namespace veskaro::automation;

void ExportRows(Application& app, const std::vector<QStringList>& rows) {
    app.WorkBooks().Add().WorkSheets(1).Activate();
    Worksheet& sheet = app.ActiveSheet();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (qsizetype j = 0; j < rows[i].size(); ++j) {
            // Sheet cells count from 1: rows[0][2] lands in row 1, column 3.
            const int r = static_cast<int>(i) + 1, c = static_cast<int>(j) + 1;
            Range cell = sheet.Range(sheet.Cells(r, c).Address());
            sheet.setCells(r, c, rows[i][j].toStdString());
            // The size and the time stamp keep the sheet's own format.
            if (c != 3 && c != 4) cell.setNumberFormatLocal("@");
        }
    }
    app.Cells().Select();
    app.Selection().Font().setSize(9);
    // Fitted after the font size is set, since column widths depend on it.
    app.Selection().Columns().AutoFit();
    // Leaves A1 selected instead of the whole sheet.
    sheet.Range(sheet.Cells(1, 1).Address()).Select();
    app.setVisible(true);
}
