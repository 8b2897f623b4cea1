/*
 * Carries an example workbook from creation through libxlsxwriter to the finished file. The
 * constructor opens the workbook, sets its properties and makes the formats; cells are then
 * written through ExampleSheet, and save closes the workbook before addPackageExtras works on the
 * file. A failed creation shows as a null workbook(), which callers check before adding sheets,
 * leaving save to give the reason. A book can be saved once, because save gives up the workbook.
 */
#include "tools/example_book.h"

#include <cctype>

namespace veskaro::fixtures {

namespace {

lxw_format* numberFormat(lxw_workbook* workbook, const char* pattern, bool bold) {
    lxw_format* format = workbook_add_format(workbook);
    format_set_num_format(format, pattern);
    if (bold) format_set_bold(format);
    return format;
}

ExampleFormats makeFormats(lxw_workbook* workbook) {
    ExampleFormats f;
    f.title = workbook_add_format(workbook);
    format_set_bold(f.title);
    format_set_font_size(f.title, 16);
    f.bold = workbook_add_format(workbook);
    format_set_bold(f.bold);
    f.header = workbook_add_format(workbook);
    format_set_bold(f.header);
    format_set_bottom(f.header, LXW_BORDER_THIN);
    format_set_bg_color(f.header, 0xDDEBF7);
    f.money = numberFormat(workbook, "#,##0.00", false);
    f.moneyBold = numberFormat(workbook, "#,##0.00", true);
    f.yen = numberFormat(workbook, "\"¥\"#,##0", false);
    f.yenBold = numberFormat(workbook, "\"¥\"#,##0", true);
    f.date = numberFormat(workbook, "d mmm yyyy", false);
    f.percent = numberFormat(workbook, "0.0%", false);
    return f;
}


}  // namespace

ExampleBook::ExampleBook(const std::filesystem::path& file, const char* title)
    : file_(file), title_(title), workbook_(workbook_new(file.c_str())) {
    if (!workbook_) return;
    // The library's field is a non-const char pointer, so it points into the book's own copy of
    // the title.
    properties_.title = title_.data();
    properties_.author = const_cast<char*>("Veskaro examples");
    properties_.created = kFixedCreationTime;
    workbook_set_properties(workbook_, &properties_);
    formats_ = makeFormats(workbook_);
}

ExampleBook::~ExampleBook() {
    // Reached with a workbook only when save was not called; the memory is released and no file is
    // written.
    if (workbook_) lxw_workbook_free(workbook_);
}

bool ExampleBook::save(const PackageExtras& extras, std::string& error) {
    if (!workbook_) {
        error = file_.string() + ": cannot create the workbook";
        return false;
    }
    const lxw_error closed = workbook_close(workbook_);
    // workbook_close frees the workbook even when it fails, so the pointer is cleared before the
    // result is looked at; otherwise the destructor would free it a second time.
    workbook_ = nullptr;
    if (closed != LXW_NO_ERROR) {
        error = file_.string() + ": " + lxw_strerror(closed);
        return false;
    }
    PackageExtras all = extras;
    // Either the caller or the file's name can turn this on; neither can turn off what the other
    // asks for.
    all.macroEnabled = all.macroEnabled || isXlsmName(file_);
    if (addPackageExtras(file_, all, error)) return true;
    error = file_.string() + ": " + error;
    return false;
}

void ExampleSheet::text(const char* cell, const char* value, lxw_format* format) {
    // CELL expands to two arguments, a zero-based row and column: "B4" becomes 3, 1.
    worksheet_write_string(sheet_, CELL(cell), value, format);
}

void ExampleSheet::number(const char* cell, double value, lxw_format* format) {
    worksheet_write_number(sheet_, CELL(cell), value, format);
}

void ExampleSheet::formula(const char* cell, const char* formula, double cached, lxw_format* format) {
    // The library does not calculate formulas, so `cached` is stored as given and has to match
    // what the formula yields.
    worksheet_write_formula_num(sheet_, CELL(cell), formula, format, cached);
}

void ExampleSheet::date(const char* cell, int year, int month, int day, lxw_format* format) {
    lxw_datetime when{year, month, day, 0, 0, 0.0};
    worksheet_write_datetime(sheet_, CELL(cell), &when, format);
}

void ExampleSheet::widths(const char* columns, double width) {
    worksheet_set_column(sheet_, COLS(columns), width, nullptr);
}

}  // namespace veskaro::fixtures
