// reports/sales-q3.xlsm: a quarterly sales report with a chart sheet, saved as a
// macro-enabled workbook without macros, one folder down so a folder walk has depth.
#include <array>
#include <string>

#include "tools/example_book.h"
#include "tools/examples.h"

namespace veskaro::fixtures {

namespace {

// The three months are July, August and September, in the order of kMonthColumns and of the
// headers in row 3.
struct RegionSales {
    const char* region;
    std::array<double, 3> months;
};

// Four regions fill rows 4 to 7. The total formulas, the "Total" label in row 8 and the chart's
// ranges have those rows written in, so another region means changing them too.
constexpr std::array<RegionSales, 4> kRegions{{
    {"North", {18250, 17400, 19980}},
    {"South", {22100, 23650, 21870}},
    {"East", {15420, 16010, 17300}},
    {"West", {19875, 18240, 20110}},
}};

constexpr const char* kMonthColumns[] = {"B", "C", "D"};

// Adds each month into monthTotals, which must start at zero, and returns the sum for the quarter.
// Totals are worked out here because libxlsxwriter does not calculate formulas; each formula is
// passed with its value. For North, E4 gets =SUM(B4:D4) and 18250 + 17400 + 19980 = 55630.
double writeRegionRows(ExampleSheet& sheet, const ExampleFormats& f, std::array<double, 3>& monthTotals) {
    double quarter = 0;
    int row = 4;
    for (const auto& sales : kRegions) {
        const auto r = std::to_string(row++);
        sheet.text(("A" + r).c_str(), sales.region);
        double regionTotal = 0;
        for (int m = 0; m < 3; ++m) {
            sheet.number((kMonthColumns[m] + r).c_str(), sales.months[m], f.money);
            regionTotal += sales.months[m];
            monthTotals[m] += sales.months[m];
        }
        sheet.formula(("E" + r).c_str(), ("=SUM(B" + r + ":D" + r + ")").c_str(), regionTotal, f.moneyBold);
        quarter += regionTotal;
    }
    return quarter;
}

void writeNote(ExampleBook& book, ExampleSheet& sheet) {
    lxw_rich_string_tuple label{book.formats().bold, const_cast<char*>("Note: ")};
    lxw_rich_string_tuple body{nullptr, const_cast<char*>("figures are net of returns and exclude VAT.")};
    // libxlsxwriter finds the end of the runs by the null pointer. The null format on body leaves
    // that run in the default font.
    lxw_rich_string_tuple* runs[] = {&label, &body, nullptr};
    worksheet_write_rich_string(sheet.get(), CELL("A10"), runs, nullptr);
}

void writeSalesSheet(ExampleBook& book) {
    const auto& f = book.formats();
    ExampleSheet sheet(workbook_add_worksheet(book.workbook(), "Q3 Sales"));
    sheet.widths("A:A", 14);
    sheet.widths("B:E", 13);
    sheet.text("A1", "Sales by region, Q3 2026", f.title);
    const char* headers[][2] = {{"A3", "Region"}, {"B3", "July"}, {"C3", "August"}, {"D3", "September"},
                                {"E3", "Total"}};
    for (const auto& [cell, text] : headers) sheet.text(cell, text, f.header);
    std::array<double, 3> monthTotals{};
    const double quarter = writeRegionRows(sheet, f, monthTotals);
    sheet.text("A8", "Total", f.bold);
    for (int m = 0; m < 3; ++m) {
        const std::string column = kMonthColumns[m];
        // For July this gives =SUM(B4:B7) in B8, with the value 75645 added up while the rows were
        // written.
        const auto formula = "=SUM(" + column + "4:" + column + "7)";
        sheet.formula((column + "8").c_str(), formula.c_str(), monthTotals[m], f.moneyBold);
    }
    sheet.formula("E8", "=SUM(E4:E7)", quarter, f.moneyBold);
    writeNote(book, sheet);
}

void writeChartSheet(ExampleBook& book) {
    lxw_chart* chart = workbook_add_chart(book.workbook(), LXW_CHART_COLUMN);
    // The sheet name holds a space, so the references need the single quotes, and the name must
    // match the one given in writeSalesSheet(). Column A supplies the categories and column E the
    // region totals.
    lxw_chart_series* series = chart_add_series(chart, "='Q3 Sales'!$A$4:$A$7", "='Q3 Sales'!$E$4:$E$7");
    chart_series_set_name(series, "Q3 2026");
    chart_title_set_name(chart, "Q3 sales by region");
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    lxw_chartsheet* chartSheet = workbook_add_chartsheet(book.workbook(), "Q3 Chart");
    chartsheet_set_chart(chartSheet, chart);
}

}  // namespace

bool writeSalesReportExample(const std::filesystem::path& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder / "reports", ec);
    ExampleBook book(folder / "reports" / "sales-q3.xlsm", "Q3 2026 sales report");
    // Without a workbook there is nothing for the sheet writers to work on, so they are skipped
    // and save() gives the result.
    if (!book.workbook()) return book.save({}, error);
    writeSalesSheet(book);
    writeChartSheet(book);
    return book.save({}, error);
}

}  // namespace veskaro::fixtures
