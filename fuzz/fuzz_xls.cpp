// libFuzzer entry: any bytes opened as a legacy workbook stream (a BIFF2-4 one when it
// opens with such a BOF), then read as a search reads it: the sheet list, shared
// strings, every sheet's cells and shapes. Beyond
// crashes and hangs, texts that are not UTF-8 and cells outside the grid are findings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "automation/cfb/byte_source.h"
#include "automation/xls/old_biff_book.h"
#include "automation/xls/xls_book.h"

namespace {

bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

class CheckingVisitor : public veskaro::automation::CellVisitor {
public:
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t) override {
        check(row, column);
        return ++cells < 1'000'000;
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        check(row, column);
        if (text.empty() || !validUtf8(text)) std::abort();
        return ++cells < 1'000'000;
    }
    std::size_t cells = 0;

private:
    // Rows and columns are 16-bit in the file and 1-based here.
    static void check(std::uint32_t row, std::uint32_t column) {
        if (row == 0 || column == 0 || row > 65536 || column > 65536) std::abort();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    std::vector<unsigned char> bytes(data, data + size);
    // The first record's type: BIFF2-4 BOFs are 0x0009, 0x0209 and 0x0409. The last
    // byte of the input picks the code page a file stating none is read in, so the
    // user's choice and the guess are both fed.
    const bool old = size >= 2 && data[0] == 0x09 && (data[1] == 0x00 || data[1] == 0x02 || data[1] == 0x04);
    const std::uint16_t choice = size > 0 && (data[size - 1] & 1) ? 932 : 0;
    ReaderOpening opened = old ? xls::openOldBiffBook(xls::WorkbookStream(cfb::memorySource(std::move(bytes))), choice)
                               : xls::openWorkbookStream(std::move(bytes), OpenOptions{choice});
    if (!opened.reader) return 0;
    BookReader& book = *opened.reader;
    for (const SheetEntry& sheet : book.sheets())
        if (!validUtf8(sheet.name)) std::abort();
    if (auto strings = book.sharedStrings()) {
        for (std::string_view s : *strings.value())
            if (!validUtf8(s)) std::abort();
    }
    for (std::size_t s = 0; s < book.sheets().size(); ++s) {
        CheckingVisitor visitor;
        (void)book.scanCells(s, visitor);
        const SheetShapes first = book.shapes(s);
        const SheetShapes again = book.shapes(s);
        // Shapes are read once: a second call gives the very same groups.
        if (first.groups.size() != again.groups.size()) std::abort();
        for (std::size_t g = 0; g < first.groups.size(); ++g)
            if (first.groups[g] != again.groups[g]) std::abort();
        for (const auto& group : first.groups)
            for (const ShapeEntry& shape : group->shapes)
                if (!validUtf8(shape.name) || !validUtf8(shape.text)) std::abort();
    }
    return 0;
}
