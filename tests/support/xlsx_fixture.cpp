#include "tests/support/xlsx_fixture.h"

#include <xlsxwriter.h>

#include <cctype>
#include <stdexcept>
#include <system_error>

#include "automation/book/cell_address.h"

namespace veskaro::fixtures {

namespace {

// A reference as a fixture names a cell: within the sheet, no "$" marks.
constexpr automation::A1Syntax kFixtureA1{false, automation::kMaxRows, automation::kMaxColumns,
                                          std::string_view::npos};

lxw_format* runFormat(lxw_workbook* workbook, const RichRun& run) {
    if (!run.bold && !run.italic) return nullptr;
    lxw_format* format = workbook_add_format(workbook);
    if (run.bold) format_set_bold(format);
    if (run.italic) format_set_italic(format);
    return format;
}

lxw_error writeRichText(lxw_workbook* workbook, lxw_worksheet* sheet, CellRef at, const std::vector<RichRun>& runs) {
    std::vector<lxw_rich_string_tuple> tuples;
    tuples.reserve(runs.size());
    for (const auto& run : runs) tuples.push_back({runFormat(workbook, run), const_cast<char*>(run.text.c_str())});
    std::vector<lxw_rich_string_tuple*> pointers;
    for (auto& tuple : tuples) pointers.push_back(&tuple);
    pointers.push_back(nullptr);
    return worksheet_write_rich_string(sheet, at.row, at.col, pointers.data(), nullptr);
}

lxw_format* numberFormat(lxw_workbook* workbook, const NumberFormat& number) {
    lxw_format* format = workbook_add_format(workbook);
    if (number.code.empty()) format_set_num_format_index(format, static_cast<std::uint8_t>(number.id));
    else format_set_num_format(format, number.code.c_str());
    return format;
}

}  // namespace

CellRef::CellRef(const char* a1) : row(0), col(0) {
    automation::CellPosition at;
    if (!automation::ParseA1(a1, kFixtureA1, at))
        throw std::invalid_argument("not a cell reference: " + std::string(a1));
    row = at.row - 1;
    col = static_cast<std::uint16_t>(at.column - 1);
}

XlsxFixture::Sheet& XlsxFixture::current() {
    if (currentWorksheet_ < 0) sheet("Sheet1");
    return sheets_[static_cast<std::size_t>(currentWorksheet_)];
}

XlsxFixture& XlsxFixture::add(CellWrite write) {
    current().writes.push_back(std::move(write));
    return *this;
}

XlsxFixture& XlsxFixture::sheet(std::string name, SheetState state) {
    Sheet added;
    added.name = std::move(name);
    added.state = state;
    sheets_.push_back(std::move(added));
    currentWorksheet_ = static_cast<int>(sheets_.size()) - 1;
    return *this;
}

XlsxFixture& XlsxFixture::text(CellRef at, std::string value) {
    return add([at, value = std::move(value)](lxw_workbook*, lxw_worksheet* sheet) {
        return worksheet_write_string(sheet, at.row, at.col, value.c_str(), nullptr);
    });
}

XlsxFixture& XlsxFixture::number(CellRef at, double value) {
    return add([at, value](lxw_workbook*, lxw_worksheet* sheet) {
        return worksheet_write_number(sheet, at.row, at.col, value, nullptr);
    });
}

XlsxFixture& XlsxFixture::number(CellRef at, double value, NumberFormat format) {
    return add([at, value, format = std::move(format)](lxw_workbook* workbook, lxw_worksheet* sheet) {
        return worksheet_write_number(sheet, at.row, at.col, value, numberFormat(workbook, format));
    });
}

XlsxFixture& XlsxFixture::boolean(CellRef at, bool value) {
    return add([at, value](lxw_workbook*, lxw_worksheet* sheet) {
        return worksheet_write_boolean(sheet, at.row, at.col, value ? 1 : 0, nullptr);
    });
}

XlsxFixture& XlsxFixture::formula(CellRef at, std::string formula, double cached) {
    return add([at, formula = std::move(formula), cached](lxw_workbook*, lxw_worksheet* sheet) {
        return worksheet_write_formula_num(sheet, at.row, at.col, formula.c_str(), nullptr, cached);
    });
}

XlsxFixture& XlsxFixture::formula(CellRef at, std::string formula, double cached, NumberFormat format) {
    return add([at, formula = std::move(formula), cached, format = std::move(format)](lxw_workbook* workbook,
                                                                                      lxw_worksheet* sheet) {
        return worksheet_write_formula_num(sheet, at.row, at.col, formula.c_str(), numberFormat(workbook, format),
                                           cached);
    });
}

XlsxFixture& XlsxFixture::date1904() {
    date1904_ = true;
    return *this;
}

XlsxFixture& XlsxFixture::formula(CellRef at, std::string formula, std::string cached) {
    return add([at, formula = std::move(formula), cached = std::move(cached)](lxw_workbook*, lxw_worksheet* sheet) {
        return worksheet_write_formula_str(sheet, at.row, at.col, formula.c_str(), nullptr, cached.c_str());
    });
}

XlsxFixture& XlsxFixture::richText(CellRef at, std::vector<RichRun> runs) {
    return add([at, runs = std::move(runs)](lxw_workbook* workbook, lxw_worksheet* sheet) {
        return writeRichText(workbook, sheet, at, runs);
    });
}

XlsxFixture& XlsxFixture::comment(CellRef at, std::string text, std::string author) {
    return add([at, text = std::move(text), author = std::move(author)](lxw_workbook*, lxw_worksheet* sheet) {
        lxw_comment_options options{};
        if (!author.empty()) options.author = const_cast<char*>(author.c_str());
        return worksheet_write_comment_opt(sheet, at.row, at.col, text.c_str(), &options);
    });
}

XlsxFixture& XlsxFixture::textBox(CellRef at, std::string text, std::uint16_t widthCols, std::uint32_t heightRows) {
    current().textBoxes.push_back(TextBox{
        .row = at.row, .col = at.col, .widthCols = widthCols, .heightRows = heightRows, .text = std::move(text)});
    return *this;
}

XlsxFixture& XlsxFixture::chartSheet(std::string name, std::string title, std::string values) {
    Sheet added;
    added.name = std::move(name);
    added.isChart = true;
    added.chartTitle = std::move(title);
    added.chartValues = std::move(values);
    sheets_.push_back(std::move(added));
    return *this;
}

bool XlsxFixture::save(const std::filesystem::path& path) {
    error_.clear();
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (!workbook) return failSave(path, "libxlsxwriter cannot create the file");
    lxw_doc_properties properties{};
    properties.created = kFixedCreationTime;
    workbook_set_properties(workbook, &properties);
    PackageExtras extras;
    const bool written = writeSheets(workbook, extras);
    const lxw_error closed = workbook_close(workbook);
    if (!written) return failSave(path, error_);
    if (closed != LXW_NO_ERROR) return failSave(path, std::string("libxlsxwriter: ") + lxw_strerror(closed));
    extras.macroEnabled = isXlsmName(path);
    extras.date1904 = date1904_;
    std::string extrasError;
    if (!addPackageExtras(path, extras, extrasError)) return failSave(path, extrasError);
    return true;
}

bool XlsxFixture::writeSheets(lxw_workbook* workbook, PackageExtras& extras) {
    int worksheetNumber = 0;
    for (std::size_t position = 0; position < sheets_.size(); ++position) {
        const Sheet& sheet = sheets_[position];
        const bool written = sheet.isChart ? writeChartSheet(workbook, sheet)
                                           : writeWorksheet(workbook, sheet, ++worksheetNumber, extras);
        if (!written) return false;
        if (sheet.state == SheetState::VeryHidden) extras.veryHiddenSheets.push_back(static_cast<int>(position));
    }
    return true;
}

bool XlsxFixture::writeChartSheet(lxw_workbook* workbook, const Sheet& sheet) {
    lxw_chartsheet* chartSheet = workbook_add_chartsheet(workbook, sheet.name.c_str());
    if (!chartSheet) {
        error_ = "libxlsxwriter refused chart sheet name '" + sheet.name + "'";
        return false;
    }
    lxw_chart* chart = workbook_add_chart(workbook, LXW_CHART_COLUMN);
    if (!chart || !chart_add_series(chart, nullptr, sheet.chartValues.c_str())) {
        error_ = "chart sheet '" + sheet.name + "': libxlsxwriter refused the chart";
        return false;
    }
    if (!sheet.chartTitle.empty()) chart_title_set_name(chart, sheet.chartTitle.c_str());
    if (const lxw_error e = chartsheet_set_chart(chartSheet, chart); e != LXW_NO_ERROR) {
        error_ = "chart sheet '" + sheet.name + "': " + lxw_strerror(e);
        return false;
    }
    return true;
}

bool XlsxFixture::writeWorksheet(lxw_workbook* workbook, const Sheet& sheet, int worksheetNumber,
                                 PackageExtras& extras) {
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.name.c_str());
    if (!worksheet) {
        error_ = "libxlsxwriter refused sheet name '" + sheet.name + "'";
        return false;
    }
    for (std::size_t i = 0; i < sheet.writes.size(); ++i) {
        if (const int e = sheet.writes[i](workbook, worksheet); e != LXW_NO_ERROR) {
            error_ = "sheet '" + sheet.name + "', write " + std::to_string(i + 1) + ": " +
                     lxw_strerror(static_cast<lxw_error>(e));
            return false;
        }
    }
    for (TextBox box : sheet.textBoxes) {
        box.worksheet = worksheetNumber;
        extras.textBoxes.push_back(std::move(box));
    }
    if (sheet.state != SheetState::Visible) worksheet_hide(worksheet);
    return true;
}

bool XlsxFixture::failSave(const std::filesystem::path& path, std::string message) {
    error_ = path.string() + ": " + message;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return false;
}

}  // namespace veskaro::fixtures
