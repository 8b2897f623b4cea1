#include "tests/support/same_content.h"

namespace veskaro::fixtures {

XlsxFixture sameContentXlsx() {
    XlsxFixture book;
    book.sheet("Invoices")
        .text("A1", "Quetzal Trading")
        .number("B1", 1234.5)
        .text("C1", "請求書 2026")
        .boolean("A2", true)
        .formula("B2", "=B1*2", 2469)
        .formula("C2", "=A1&\" Ltd\"", std::string("Quetzal Trading Ltd"))
        .richText("A3", {{"over", true}, {"due", false}})
        .text("A4", "Ünïcödé straße")
        .textBox("E2", "Delivery by courier\nSigned: Ōtani")
        .comment("D4", "Check the total, María")
        .sheet("Hidden notes", SheetState::Hidden)
        .text("B7", "secret quetzal")
        .sheet("Zahlen")
        .number("A1", 42)
        .number("A2", 0.25)
        .number("A3", -7)
        .number("A4", 1e21)
        .text("B1", "kein Treffer")
        .number("C1", 45383, NumberFormat::builtIn(14))
        .number("C2", 45383.5625, NumberFormat::builtIn(22))
        .number("C3", 0.5625, NumberFormat::builtIn(21))
        .number("C4", 0.125, NumberFormat::builtIn(10));
    return book;
}

XlsbBook sameContentXlsb() {
    XlsbBook book;
    XlsbSheet& invoices = book.addSheet("Invoices");
    invoices.cells = {
        XlsbCell::shared("A1", "Quetzal Trading"),
        XlsbCell::number("B1", 1234.5),
        XlsbCell::shared("C1", "請求書 2026"),
        XlsbCell::boolean("A2", true),
        XlsbCell::formula("B2", "=B1*2", 2469.0),
        XlsbCell::formula("C2", "=A1&\" Ltd\"", std::string("Quetzal Trading Ltd")),
        XlsbCell::richShared("A3", {"over", "due"}),
        XlsbCell::shared("A4", "Ünïcödé straße"),
    };
    invoices.textBoxes.push_back({.row = 1, .col = 4, .text = "Delivery by courier\nSigned: Ōtani"});
    invoices.notes.push_back({"D4", "Check the total, María"});
    book.addSheet("Hidden notes", SheetState::Hidden).cells = {XlsbCell::shared("B7", "secret quetzal")};
    book.addSheet("Zahlen").cells = {
        XlsbCell::rk("A1", 42),
        XlsbCell::number("A2", 0.25),
        XlsbCell::rk("A3", -7),
        XlsbCell::number("A4", 1e21),
        XlsbCell::inlineText("B1", "kein Treffer"),
        XlsbCell::number("C1", 45383).formatted(NumberFormat::builtIn(14)),
        XlsbCell::number("C2", 45383.5625).formatted(NumberFormat::builtIn(22)),
        XlsbCell::number("C3", 0.5625).formatted(NumberFormat::builtIn(21)),
        XlsbCell::number("C4", 0.125).formatted(NumberFormat::builtIn(10)),
    };
    return book;
}

}  // namespace veskaro::fixtures
