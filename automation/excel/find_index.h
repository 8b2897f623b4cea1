#pragma once
// Answers "the first cell of this sheet that holds this keyword". Keywords given as
// hints are looked for together: each sheet is read once for all of them, and each
// shared string is lower-cased and tested once per workbook, so a cell costs an
// index lookup.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/book/book_reader.h"
#include "rules/containment.h"

namespace veskaro::automation {

struct CellPosition {
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

class FindIndex {
public:
    FindIndex(const rules::CaseFolder& folder, const std::vector<std::string>& hints);

    Result<std::optional<CellPosition>> find(BookReader& book, std::size_t sheet, std::string_view keyword);

private:
    struct SheetHits {
        std::vector<std::optional<CellPosition>> first;  // per hint
        std::optional<ReadError> error;
    };
    static constexpr std::size_t kMaxHints = 64;

    Result<void> ensureSharedMasks(BookReader& book);
    Result<std::optional<CellPosition>> findOne(BookReader& book, std::size_t sheet, const std::string& lowered);
    SheetHits& scanSheet(BookReader& book, std::size_t sheet);

    const rules::CaseFolder& folder_;
    std::vector<std::string> hints_;  // lowered, at most kMaxHints
    std::optional<std::vector<std::uint64_t>> sharedMasks_;
    std::optional<ReadError> sharedError_;
    std::unordered_map<std::size_t, SheetHits> sheets_;
};

}  // namespace veskaro::automation
