// 請求書.xlsx: a Japanese invoice. The payment terms sit in a text box, as they often
// do in real ones, so a search must look beyond the cells to find them.
#include <array>
#include <string>

#include "tools/example_book.h"
#include "tools/examples.h"

namespace veskaro::fixtures {

namespace {

struct InvoiceLine {
    const char* item;
    double quantity;
    double unitPrice;
};

// Three lines fill rows 11 to 13, as the SUM range in writeTotals expects; another line needs that
// range widened.
constexpr std::array<InvoiceLine, 3> kLines{{
    {"ネットワーク保守（月額）", 1, 45000},
    {"無線LANアクセスポイント交換", 2, 18500},
    {"出張作業費", 1, 8000},
}};

// Half-width katakana in the account name, as Japanese banks print it.
constexpr const char* kPaymentTerms =
    "お支払い期限：2026年12月31日\n"
    "振込先：星見銀行 札幌中央支店 普通 1234567\n"
    "口座名義：ﾎｸｾｲｼｽﾃﾑ(ｶ\n"
    "※振込手数料は貴社にてご負担ください。";

void writeParties(ExampleSheet& sheet, const ExampleFormats& f) {
    sheet.text("A1", "請求書", f.title);
    sheet.text("A3", "株式会社みなと商事 御中", f.bold);
    sheet.text("A4", "件名：事務所ネットワーク保守（2026年11月分）");
    sheet.text("A6", "下記のとおりご請求申し上げます。");
    sheet.text("D3", "請求日：2026年11月30日");
    sheet.text("D4", "請求番号：2026-1130");
    sheet.text("D5", "北星システム株式会社", f.bold);
    sheet.text("D6", "〒060-0001 札幌市中央区北1条西1丁目");
}

// Writes the item rows and returns their sum for the cached totals: 45000 + 37000 + 8000 = 90000.
double writeLines(ExampleSheet& sheet, const ExampleFormats& f) {
    sheet.text("A10", "品名", f.header);
    sheet.text("B10", "数量", f.header);
    sheet.text("C10", "単価", f.header);
    sheet.text("D10", "金額", f.header);
    double subtotal = 0;
    int row = 11;
    for (const auto& line : kLines) {
        const auto r = std::to_string(row++);
        // No rounding is needed here, since these quantities and yen prices are whole numbers,
        // which doubles hold exactly.
        const double amount = line.quantity * line.unitPrice;
        sheet.text(("A" + r).c_str(), line.item);
        sheet.number(("B" + r).c_str(), line.quantity);
        sheet.number(("C" + r).c_str(), line.unitPrice, f.yen);
        sheet.formula(("D" + r).c_str(), ("=B" + r + "*C" + r).c_str(), amount, f.yen);
        subtotal += amount;
    }
    return subtotal;
}

void writeTotals(ExampleSheet& sheet, const ExampleFormats& f, double subtotal) {
    // The cast cuts the fraction off, as ROUNDDOWN with 0 digits does in the formula for D16:
    // 90000 gives a tax of 9000. Rounding to nearest instead would make the cached value differ
    // from the formula whenever the fraction reaches one half.
    const double tax = static_cast<double>(static_cast<long long>(subtotal * 0.1));
    sheet.text("C15", "小計");
    sheet.formula("D15", "=SUM(D11:D13)", subtotal, f.yen);
    sheet.text("C16", "消費税（10%）");
    sheet.formula("D16", "=ROUNDDOWN(D15*10%,0)", tax, f.yen);
    sheet.text("C17", "合計", f.bold);
    sheet.formula("D17", "=D15+D16", subtotal + tax, f.yenBold);
    sheet.text("A8", "ご請求金額（税込）", f.bold);
    // The amount due stands above the item rows but is written here, where the total is known. It
    // refers to D17 and caches the same 99000.
    sheet.formula("B8", "=D17", subtotal + tax, f.yenBold);
    worksheet_set_comments_author(sheet.get(), "経理部");
    worksheet_write_comment(sheet.get(), CELL("D16"), "消費税は1円未満切り捨て");
}

}  // namespace

bool writeJapaneseInvoiceExample(const std::filesystem::path& folder, std::string& error) {
    // The u8 prefix makes the path take the name as UTF-8, whatever narrow encoding the platform
    // uses.
    ExampleBook book(folder / u8"請求書.xlsx", "請求書 2026-1130");
    if (!book.workbook()) return book.save({}, error);
    ExampleSheet sheet(workbook_add_worksheet(book.workbook(), "請求書"));
    sheet.widths("A:A", 34);
    sheet.widths("B:C", 12);
    sheet.widths("D:D", 36);
    writeParties(sheet, book.formats());
    // writeLines is an argument, so its rows are written and its subtotal returned before
    // writeTotals starts.
    writeTotals(sheet, book.formats(), writeLines(sheet, book.formats()));
    PackageExtras extras;
    // The text box is only described here; save passes it to addPackageExtras once the workbook is
    // closed. Worksheet 1 is the book's single sheet.
    extras.textBoxes.push_back(TextBox{.worksheet = 1, .row = 18, .col = 0, .widthCols = 2, .heightRows = 5,
                                       .text = kPaymentTerms});
    return book.save(extras, error);
}

}  // namespace veskaro::fixtures
