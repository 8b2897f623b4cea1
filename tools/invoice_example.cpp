// invoice.xlsx: a one-page English invoice with line-total formulas, VAT and a note
// left as a cell comment.
#include <array>
#include <string>

#include "tools/example_book.h"
#include "tools/examples.h"

namespace veskaro::fixtures {

namespace {

// The quantity is a double because hours can be split, as in the 1.5 of the training line.
struct InvoiceLine {
    const char* item;
    const char* description;
    double quantity;
    double unitPrice;
};

// Four lines fill rows 13 to 16, the range that the subtotal formula in writeTotals names. A fifth
// would be left out of that sum until the range is widened.
constexpr std::array<InvoiceLine, 4> kLines{{
    {"SRV-01", "On-site network check", 2, 85.00},
    {"HW-220", "Wireless access point", 3, 129.90},
    {"LIC-12", "Backup software licence (12 months)", 1, 240.00},
    {"SRV-07", "Staff training session (hours)", 1.5, 60.00},
}};

void writeParties(ExampleSheet& sheet, const ExampleFormats& f) {
    sheet.text("A1", "INVOICE", f.title);
    sheet.text("A3", "Brightwater IT Services Ltd", f.bold);
    sheet.text("A4", "12 Mill Road, Cambridge CB1 2AD");
    sheet.text("A5", "VAT reg. GB 123 4567 89");
    sheet.text("D3", "Invoice no.", f.bold);
    sheet.text("E3", "INV-2026-0142");
    sheet.text("D4", "Invoice date", f.bold);
    // Stored as a real date, not as text, so that the due date below can add days to it.
    sheet.date("E4", 2026, 3, 14, f.date);
    sheet.text("D5", "Due date", f.bold);
    // The cached value is the serial number 46125, which the date format shows as 13 Apr 2026.
    sheet.formula("E5", "=E4+30", 46095 + 30, f.date);  // 46095 is 14 Mar 2026
    sheet.text("A7", "Bill to", f.bold);
    sheet.text("A8", "Harbourview Dental Clinic");
    sheet.text("A9", "Attn: Dr. Priya Raman");
    sheet.text("A10", "4 Quay Street, Portsmouth PO1 3AB");
}

// Writes the item rows and returns the sum of their amounts, because the totals need it as a
// cached value and cannot read it back from the sheet.
double writeLines(ExampleSheet& sheet, const ExampleFormats& f) {
    sheet.text("A12", "Item", f.header);
    sheet.text("B12", "Description", f.header);
    sheet.text("C12", "Qty", f.header);
    sheet.text("D12", "Unit price", f.header);
    sheet.text("E12", "Line total", f.header);
    double subtotal = 0;
    int row = 13;
    for (const auto& line : kLines) {
        const auto r = std::to_string(row++);
        // Rounding to cents drops the tiny remainder that binary fractions leave: 3 * 129.90 is
        // cached as 389.70.
        const double amount = roundTo(line.quantity * line.unitPrice, 2);
        sheet.text(("A" + r).c_str(), line.item);
        sheet.text(("B" + r).c_str(), line.description);
        sheet.number(("C" + r).c_str(), line.quantity);
        sheet.number(("D" + r).c_str(), line.unitPrice, f.money);
        sheet.formula(("E" + r).c_str(), ("=C" + r + "*D" + r).c_str(), amount, f.money);
        subtotal += amount;
    }
    // Adding doubles can bring such a remainder back, so the sum is rounded once more: 170 +
    // 389.70 + 240 + 90 gives 889.70.
    return roundTo(subtotal, 2);
}

void writeTotals(ExampleSheet& sheet, const ExampleFormats& f, double subtotal) {
    // Follows the ROUND in the formula for E19: 20% of 889.70 is 177.94. The rate stands in this
    // line, in that formula and in the label, and all three must change together.
    const double vat = roundTo(subtotal * 0.2, 2);
    sheet.text("D18", "Subtotal");
    sheet.formula("E18", "=SUM(E13:E16)", subtotal, f.money);
    sheet.text("D19", "VAT 20%");
    sheet.formula("E19", "=ROUND(E18*20%,2)", vat, f.money);
    sheet.text("D20", "Grand total", f.bold);
    // Caches 889.70 + 177.94 = 1067.64.
    sheet.formula("E20", "=E18+E19", roundTo(subtotal + vat, 2), f.moneyBold);
    worksheet_set_comments_author(sheet.get(), "Accounts");
    worksheet_write_comment(sheet.get(), CELL("E20"),
                            "Includes VAT at the standard rate. Please pay by bank transfer by the due date.");
    sheet.text("A22", "Payment terms: 30 days. Please quote the invoice number with your payment.");
    sheet.text("A23", "Thank you for your business.");
}

}  // namespace

bool writeInvoiceExample(const std::filesystem::path& folder, std::string& error) {
    ExampleBook book(folder / "invoice.xlsx", "Invoice INV-2026-0142");
    // If the file could not be created, save returns false with the reason before any sheet is
    // touched.
    if (!book.workbook()) return book.save({}, error);
    ExampleSheet sheet(workbook_add_worksheet(book.workbook(), "Invoice"));
    sheet.widths("A:A", 12);
    sheet.widths("B:B", 36);
    sheet.widths("C:C", 8);
    sheet.widths("D:E", 14);
    writeParties(sheet, book.formats());
    // Has to come before writeTotals, which takes the subtotal it returns.
    const double subtotal = writeLines(sheet, book.formats());
    writeTotals(sheet, book.formats(), subtotal);
    return book.save({}, error);
}

}  // namespace veskaro::fixtures
