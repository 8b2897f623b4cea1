#include "worker/hit_cells.h"

#include <algorithm>

#include "worker/search_result.h"

namespace veskaro::worker {

namespace {

class HitCellReader : public automation::CellVisitor {
public:
    HitCellReader(std::vector<HitCell>& cells, const std::vector<std::string>& strings)
        : cells_(cells), strings_(strings) {
        for (const HitCell& c : cells) lastRow_ = std::max(lastRow_, c.row);
    }
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        return text(row, column, index < strings_.size() ? std::string_view(strings_[index]) : std::string_view());
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        if (row > lastRow_) return false;
        // A formula is reported before its value: the last text at a cell wins.
        for (HitCell& c : cells_)
            if (c.row == row && c.column == column) c.text = CutToCodePoints(text, kHitTextLimit);
        return true;
    }

private:
    std::vector<HitCell>& cells_;
    const std::vector<std::string>& strings_;
    std::uint32_t lastRow_ = 0;
};

}  // namespace

void ReadHitCellTexts(automation::Worksheet& sheet, std::vector<HitCell>& cells) {
    if (cells.empty()) return;
    automation::BookReader& reader = sheet.Parent().reader();
    auto strings = reader.sharedStrings();
    if (!strings) return;
    HitCellReader visitor(cells, *strings.value());
    if (!reader.scanCells(sheet.index(), visitor))
        for (HitCell& c : cells) c.text.clear();
}

std::string_view CutToCodePoints(std::string_view text, std::size_t limit) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes belong to the code point before them.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == limit) return text.substr(0, i);
    }
    return text;
}

std::string PlainAddress(const automation::Range& range) {
    std::string address = range.Address();
    std::erase(address, '$');
    return address;
}

}  // namespace veskaro::worker
