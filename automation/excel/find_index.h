#pragma once
// Answers "the first cell of this sheet that holds this keyword". Keywords given as
// hints are looked for together, sixty-four to a group (one bit each in a word): a
// sheet is read once per group, and each shared string is folded and tested once
// per workbook and group, so a cell costs an index lookup. Keywords are read as the
// spreadsheet's Find reads them (rules/cell_pattern.h): wildcards, and width and
// letter case folded.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/cell_address.h"
#include "rules/cell_pattern.h"
#include "rules/containment.h"

namespace veskaro::automation {

class FindIndex {
public:
    FindIndex(const rules::CaseFolder& folder, const std::vector<std::string>& hints);

    // `text`, when given, gets the found cell's text that holds the keyword (a
    // formula's or its value's): kept while the cell is found, so telling where a
    // hit is costs no second reading.
    Result<std::optional<CellPosition>> find(BookReader& book, std::size_t sheet, std::string_view keyword,
                                             std::string* text = nullptr);
    // Drops what was read, for a workbook whose cells have changed since.
    void forget() {
        sharedMasks_.clear();
        sharedError_.reset();
        sheets_.clear();
    }

private:
    struct SheetHits {
        std::vector<std::optional<CellPosition>> first;  // per hint of the group
        std::vector<std::string> text;                    // of each first cell
        std::optional<ReadError> error;
    };
    static constexpr std::size_t kGroup = 64;  // hints per pass: the bits of a mask
    // A mask per shared string, no wider than the group's hints need: a search of a
    // few keywords costs a byte per string, however many millions the table holds.
    using Masks = std::variant<std::vector<std::uint8_t>, std::vector<std::uint16_t>, std::vector<std::uint32_t>,
                               std::vector<std::uint64_t>>;

    Result<const Masks*> sharedMasks(BookReader& book, std::size_t group);
    Result<std::optional<CellPosition>> findOne(BookReader& book, std::size_t sheet, const rules::CellPattern& pattern,
                                                std::string* text);
    SheetHits& scanSheet(BookReader& book, std::size_t sheet, std::size_t group);

    const rules::CaseFolder& folder_;
    std::vector<rules::CellPattern> hints_;
    std::unordered_map<std::size_t, Masks> sharedMasks_;  // per group
    std::optional<ReadError> sharedError_;
    // Per part read and group: cellSource * groups + group.
    std::unordered_map<std::size_t, SheetHits> sheets_;
};

}  // namespace veskaro::automation
