// Feeds arbitrary bytes to the workbook reader as a package and reads everything a
// search would: the sheet list, shared strings, every sheet's cells and shapes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "automation/open/open_book.h"
#include "automation/excel/find_index.h"

namespace {

class CountingVisitor : public veskaro::automation::CellVisitor {
public:
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return ++cells < 1'000'000; }
    bool text(std::uint32_t, std::uint32_t, std::string_view) override { return ++cells < 1'000'000; }
    std::size_t cells = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    OpenedBook opened = openBookBytes(data, size);
    if (!opened.reader) return 0;
    BookReader& book = *opened.reader;
    (void)book.sharedStrings();
    FindIndex index(veskaro::rules::DefaultFolder(), {"a", "Total", "合計", ""});
    for (std::size_t s = 0; s < book.sheets().size() && s < 64; ++s) {
        CountingVisitor visitor;
        (void)book.scanCells(s, visitor);
        (void)book.shapes(s);
        (void)index.find(book, s, "total");
        (void)index.find(book, s, "zz");
    }
    return 0;
}
