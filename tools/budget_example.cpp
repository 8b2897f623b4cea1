// budget.xlsx: a household budget over three sheets, one of them hidden, with
// formulas that reach across sheets.
#include <array>
#include <string>

#include "tools/example_book.h"
#include "tools/examples.h"

namespace veskaro::fixtures {

namespace {

struct Amount {
    const char* label;
    double monthly;
};

// These seven entries fill rows 4 to 10. The total in row 11, the SUM ranges of writeBudgetSheet
// and the $B$11 in the share formula are written out for that count, so a new entry means changing
// them all.
constexpr std::array<Amount, 7> kSpending{{
    {"Rent", 1250},
    {"Groceries", 520},
    {"Utilities", 210},
    {"Transport", 160},
    {"Childcare", 480},
    {"Insurance", 95},
    {"Savings", 400},
}};

// Three entries fill rows 4 to 6 of the Income sheet; its total in B7 is also what the budget
// sheet refers to.
constexpr std::array<Amount, 3> kIncome{{
    {"Salary - Alex", 2650},
    {"Salary - Sam", 1480},
    {"Child benefit", 105},
}};

double sum(const auto& amounts) {
    double total = 0;
    for (const auto& a : amounts) total += a.monthly;
    return total;
}

// `spent` must be the sum of kSpending, the value cached for B11, or the cached shares would
// disagree with their formulas.
void writeSpendingRows(ExampleSheet& sheet, const ExampleFormats& f, double spent) {
    int row = 4;
    for (const auto& item : kSpending) {
        const auto r = std::to_string(row++);
        sheet.text(("A" + r).c_str(), item.label);
        sheet.number(("B" + r).c_str(), item.monthly, f.money);
        sheet.formula(("C" + r).c_str(), ("=B" + r + "*12").c_str(), item.monthly * 12, f.money);
        // The dollar signs keep the divisor on the total row, while B moves with the item. Rent
        // caches 1250 / 3115, shown as 40.1%.
        sheet.formula(("D" + r).c_str(), ("=B" + r + "/$B$11").c_str(), item.monthly / spent, f.percent);
    }
}

void writeBudgetSheet(ExampleBook& book, double spent, double income) {
    const auto& f = book.formats();
    ExampleSheet sheet(workbook_add_worksheet(book.workbook(), "Budget 2026"));
    sheet.widths("A:A", 28);
    sheet.widths("B:D", 13);
    sheet.text("A1", "Household budget 2026", f.title);
    sheet.text("A3", "Category", f.header);
    sheet.text("B3", "Monthly", f.header);
    sheet.text("C3", "Annual", f.header);
    sheet.text("D3", "Share", f.header);
    writeSpendingRows(sheet, f, spent);
    sheet.text("A11", "Total", f.bold);
    sheet.formula("B11", "=SUM(B4:B10)", spent, f.moneyBold);
    sheet.formula("C11", "=SUM(C4:C10)", spent * 12, f.moneyBold);
    // Each share is an item divided by the sum of all items, so together they make 1 whatever the
    // amounts are.
    sheet.formula("D11", "=SUM(D4:D10)", 1.0, f.percent);
    sheet.text("A13", "Income (see Income sheet)");
    // The sheet named here is added only later, by writeIncomeSheet. The link is plain text, so
    // that sheet's name and the place of its total must stay as written.
    sheet.formula("B13", "=Income!B7", income, f.money);
    sheet.text("A14", "Left over each month", f.bold);
    // Caches 4235 - 3115 = 1120.
    sheet.formula("B14", "=B13-B11", income - spent, f.moneyBold);
}

void writeIncomeSheet(ExampleBook& book, double income) {
    const auto& f = book.formats();
    ExampleSheet sheet(workbook_add_worksheet(book.workbook(), "Income"));
    sheet.widths("A:A", 24);
    sheet.widths("B:B", 13);
    sheet.text("A1", "Monthly income", f.title);
    sheet.text("A3", "Source", f.header);
    sheet.text("B3", "Monthly", f.header);
    int row = 4;
    for (const auto& item : kIncome) {
        const auto r = std::to_string(row++);
        sheet.text(("A" + r).c_str(), item.label);
        sheet.number(("B" + r).c_str(), item.monthly, f.money);
    }
    sheet.text("A7", "Total income", f.bold);
    sheet.formula("B7", "=SUM(B4:B6)", income, f.moneyBold);
}

void writeAssumptionsSheet(ExampleBook& book) {
    const auto& f = book.formats();
    ExampleSheet sheet(workbook_add_worksheet(book.workbook(), "Assumptions"));
    sheet.widths("A:A", 60);
    sheet.text("A1", "Assumptions", f.title);
    sheet.text("A2", "Monthly averages taken from the 2025 bank statements.");
    sheet.text("A3", "Energy prices expected to rise by");
    sheet.number("B3", 0.05, f.percent);
    sheet.text("A4", "Childcare ends in September when the youngest starts school.");
    // Hiding works because this is not the first sheet, which is the active one unless another is
    // activated; the active sheet cannot be hidden.
    worksheet_hide(sheet.get());
}

}  // namespace

bool writeBudgetExample(const std::filesystem::path& folder, std::string& error) {
    ExampleBook book(folder / "budget.xlsx", "Household budget 2026");
    // Without a workbook there is nothing to add sheets to; save then writes nothing and only
    // fills in the error.
    if (!book.workbook()) return book.save({}, error);
    // Both totals are worked out before any sheet is written, since the budget sheet, which comes
    // first, already caches the income total.
    const double spent = sum(kSpending);
    const double income = sum(kIncome);
    writeBudgetSheet(book, spent, income);
    writeIncomeSheet(book, income);
    writeAssumptionsSheet(book);
    return book.save({}, error);
}

}  // namespace veskaro::fixtures
