// Feeds arbitrary bytes to each binary part reader directly, past the zip layer
// whose checksums would turn most mutations away before any record is read. The
// first byte picks the reader and how the part is handed over: whole, or in pieces
// of 1 to 63 bytes as a streamed member arrives.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "automation/xlsb/binary_parts.h"

namespace {

class Visitor : public veskaro::automation::CellVisitor {
public:
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    bool text(std::uint32_t, std::uint32_t, std::string_view) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    using package::PartSource;
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t piece = data[0] >> 2;
    const PartSource part = piece == 0 ? PartSource::inMemory("part.bin", bytes) : PartSource::inPieces("part.bin", bytes, piece);
    std::vector<ShapeEntry> notes;
    Visitor visitor;
    xlsb::SheetDamage damage;
    switch (data[0] & 3) {
        case 0:  // the two parts read once per workbook
            (void)xlsb::readWorkbookBin(part);
            (void)xlsb::readStylesBin(part, DateSystem::From1900);
            break;
        case 1: {
            // Styles 0 to 2 a date, a time and a percentage, so numbers are also printed so.
            CellFormatsBuilder styles;
            for (const std::uint32_t format : {14u, 21u, 9u}) (void)styles.addStyle(format);
            (void)xlsb::scanSheetBin(part, visitor, damage, styles.build(DateSystem::From1900));
            break;
        }
        case 2: (void)xlsb::readSharedStringsBin(part); break;
        case 3: (void)xlsb::readCommentsBin(part, notes); break;
    }
    return 0;
}
