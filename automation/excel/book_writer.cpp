/*
 * Copies a workbook held in memory into an .xlsx file through libxlsxwriter. WriteXlsx first makes
 * sure the path is free, then adds the sheets in order and runs a fresh SheetWriter on each, which
 * writes cells, then column widths, then the selection. The first problem ends the loop, yet
 * control still reaches workbook_close, because that call releases the library's objects. Only
 * after closing is the outcome judged, and a failed file is removed.
 */
#include "automation/excel/book_writer.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

namespace veskaro::automation {

namespace {

class SheetWriter {
public:
    // Holds references only: the sheet model and the open workbook must outlive the writer.
    SheetWriter(lxw_workbook* workbook, lxw_worksheet* worksheet, const NewSheet& sheet)
        : workbook_(workbook), worksheet_(worksheet), sheet_(sheet) {}

    lxw_error write() {
        for (const auto& [key, cell] : sheet_.cells) {
            const CellPosition at = NewSheet::position(key);
            // The model counts rows and columns from 1, the library from 0, so $B$5 becomes row 4,
            // column 1.
            const lxw_row_t row = at.row - 1;
            const auto column = static_cast<lxw_col_t>(at.column - 1);
            lxw_format* format = formatFor(cell.numberFormat);
            // A cell without text is stored for its number format alone; a blank cell carries that
            // format into the file.
            const lxw_error e = cell.text.empty()
                                    ? worksheet_write_blank(worksheet_, row, column, format)
                                    : worksheet_write_string(worksheet_, row, column, cell.text.c_str(), format);
            if (e != LXW_NO_ERROR) return e;
        }
        if (const lxw_error e = writeColumns(); e != LXW_NO_ERROR) return e;
        if (sheet_.allSelected) {
            worksheet_set_selection(worksheet_, 0, 0, kMaxRows - 1, kMaxColumns - 1);
        } else {
            const lxw_row_t row = sheet_.activeCell.row - 1;
            const auto column = static_cast<lxw_col_t>(sheet_.activeCell.column - 1);
            worksheet_set_selection(worksheet_, row, column, row, column);
        }
        return LXW_NO_ERROR;
    }

private:
    bool fontChanged() const { return sheet_.fontSize != NewSheet::kDefaultFontSize; }

    // One format per number format in use; each carries the sheet's font size.
    lxw_format* formatFor(const std::string& numberFormat) {
        // Null stands for the library's default format, enough when neither the number format nor
        // the font size differs.
        if (numberFormat.empty() && !fontChanged()) return nullptr;
        // A reference to the map's slot: a new slot starts null and is filled once, so later cells
        // with the same number format reuse it. The workbook owns the formats; the map only points
        // to them.
        lxw_format*& format = formats_[numberFormat];
        if (!format) {
            format = workbook_add_format(workbook_);
            if (fontChanged()) format_set_font_size(format, sheet_.fontSize);
            if (!numberFormat.empty()) format_set_num_format(format, numberFormat.c_str());
        }
        return format;
    }

    // A font size set for the whole sheet also goes to every column, so that what is
    // typed into the shown workbook later looks like the rest. Column ranges never
    // overlap.
    lxw_error writeColumns() {
        lxw_format* sheetFormat = fontChanged() ? formatFor({}) : nullptr;
        // First column not yet covered, counted from 0. This relies on the widths coming in
        // ascending column order. With a changed font and widths for columns 2 and 5, the calls
        // cover 0, 1, 2 to 3, 4, and then 5 to the last column.
        lxw_col_t next = 0;
        for (const auto& [column, width] : sheet_.columnWidths) {
            const auto at = static_cast<lxw_col_t>(column - 1);
            if (sheetFormat && at > next)
                if (const lxw_error e = worksheet_set_column(worksheet_, next, at - 1, LXW_DEF_COL_WIDTH, sheetFormat);
                    e != LXW_NO_ERROR)
                    return e;
            if (const lxw_error e = worksheet_set_column(worksheet_, at, at, width, sheetFormat); e != LXW_NO_ERROR)
                return e;
            next = static_cast<lxw_col_t>(at + 1);
        }
        if (sheetFormat && next < kMaxColumns)
            return worksheet_set_column(worksheet_, next, kMaxColumns - 1, LXW_DEF_COL_WIDTH, sheetFormat);
        return LXW_NO_ERROR;
    }

    lxw_workbook* workbook_;
    lxw_worksheet* worksheet_;
    const NewSheet& sheet_;
    std::map<std::string, lxw_format*> formats_;
};

// Returns false so that callers can return its result directly. An error while removing the file
// is dropped, so the message tells the first cause.
bool fail(const std::string& path, std::string& error, std::string message) {
    error = path + ": " + std::move(message);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace

bool WriteXlsx(const NewBook& book, const std::string& path, std::string& error) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link also counts as taken. This branch
    // must not go through fail(), which would delete what is already there.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
        error = path + ": already exists";
        return false;
    }
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook) return fail(path, error, "cannot be created");
    std::string problem;
    for (std::size_t i = 0; i < book.sheets().size() && problem.empty(); ++i) {
        const std::string& name = book.sheets()[i].name;
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, name.c_str());
        if (!worksheet) {
            problem = "the sheet name \"" + name + "\" is refused";
        } else if (const lxw_error e = SheetWriter(workbook, worksheet, book.sheet(i)).write(); e != LXW_NO_ERROR) {
            problem = "sheet \"" + name + "\": " + lxw_strerror(e);
        } else if (i == book.activeSheet) {
            worksheet_activate(worksheet);
        }
    }
    // Closing also frees the workbook, whatever went wrong before.
    const lxw_error closed = workbook_close(workbook);
    // The sheet's problem comes before the closing error because it names the cause. Closing may
    // have succeeded and left an incomplete file, which fail() removes.
    if (!problem.empty()) return fail(path, error, problem);
    if (closed != LXW_NO_ERROR) return fail(path, error, lxw_strerror(closed));
    return true;
}

}  // namespace veskaro::automation
