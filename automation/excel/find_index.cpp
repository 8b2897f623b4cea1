/*
 * Finds the first cell holding a keyword by one of two routes. A keyword that folds to the same
 * text as a hint is answered from scanSheet, which looks for the hint's whole group in one pass
 * and keeps the hits, or the error, for later calls. Any other keyword goes to findOne, which
 * reads the sheet anew each time. Both routes pass a visitor to the reader's scanCells, and the
 * visitor returns false to stop the pass early. Kept results know nothing of later cell changes,
 * so forget() must come before the next find.
 */
#include "automation/excel/find_index.h"

#include <bit>
#include <span>

namespace veskaro::automation {

namespace {

using Patterns = std::span<const rules::CellPattern>;

// Bit i stands for hint i: a text matching hints 0 and 2 gives 5. There may be at most 64 hints,
// since a wider shift is undefined. The text must already be folded.
std::uint64_t maskOf(Patterns hints, std::string_view folded) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < hints.size(); ++i)
        if (hints[i].matches(folded)) mask |= std::uint64_t{1} << i;
    return mask;
}

// Collects the first hit of every hint in a group during a single pass, writing straight into the
// caller's vectors, which must already have one slot per hint.
template <class Mask>
class HintScan : public CellVisitor {
public:
    HintScan(const rules::CaseFolder& folder, Patterns hints,
             const std::vector<Mask>& sharedMasks, const SharedStrings& shared,
             std::vector<std::optional<CellPosition>>& first, std::vector<std::string>& firstText)
        : cells_(folder), hints_(hints), sharedMasks_(sharedMasks), shared_(shared), first_(first),
          firstText_(firstText) {
        // Shifting a 64-bit value by 64 is undefined, so a full group is handled apart. Three
        // hints give (1 << 3) - 1 = 7.
        all_ = hints.size() == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << hints.size()) - 1;
        // Empty hints never hit; count them as done so the scan can end early.
        for (std::size_t i = 0; i < hints.size(); ++i)
            if (hints[i].findsNothing()) found_ |= std::uint64_t{1} << i;
    }
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        // An index beyond the table counts as a cell without a hit, and the scan goes on.
        if (index >= sharedMasks_.size()) return record(0, row, column, {});
        return record(sharedMasks_[index], row, column, shared_[index]);
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        // Text stored in the cell itself has no mask prepared, so it is folded and tested here.
        return record(maskOf(hints_, cells_.fold(text)), row, column, text);
    }

private:
    bool record(std::uint64_t mask, std::uint32_t row, std::uint32_t column, std::string_view text) {
        // Only hints not found before are recorded, so the earliest cell visited wins. With found_
        // at 1 and a mask of 5, fresh is 4 and only slot 2 is written.
        std::uint64_t fresh = mask & ~found_;
        while (fresh != 0) {
            const auto bit = static_cast<std::size_t>(std::countr_zero(fresh));
            first_[bit] = CellPosition{row, column};
            firstText_[bit] = text;
            // Clears the lowest set bit, moving on to the next hint.
            fresh &= fresh - 1;
        }
        found_ |= mask;
        return found_ != all_;
    }

    rules::CellFolder cells_;
    Patterns hints_;
    const std::vector<Mask>& sharedMasks_;
    const SharedStrings& shared_;  // as many as the masks
    std::vector<std::optional<CellPosition>>& first_;
    std::vector<std::string>& firstText_;
    std::uint64_t found_ = 0, all_ = 0;
};

// Looks for one pattern and stops at the first match; hit stays empty when the pass ends without
// one.
class SingleScan : public CellVisitor {
public:
    SingleScan(const rules::CaseFolder& folder, const rules::CellPattern& pattern, const SharedStrings& shared)
        : cells_(folder), pattern_(pattern), shared_(shared) {}
    std::optional<CellPosition> hit;
    std::string hitText;

    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        return index < shared_.size() ? text(row, column, shared_[index]) : true;
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        if (!pattern_.matches(cells_.fold(text))) return true;
        hit = CellPosition{row, column};
        // A copy, so the text outlasts the view passed in.
        hitText = text;
        return false;
    }

private:
    rules::CellFolder cells_;
    const rules::CellPattern& pattern_;
    const SharedStrings& shared_;
};

}  // namespace

// Hints are folded just as find() folds its keyword, so the two can be compared for equality. A
// hint's place in hints_ fixes its group and bit, so the order must not change while results are
// kept.
FindIndex::FindIndex(const rules::CaseFolder& folder, const std::vector<std::string>& hints) : folder_(folder) {
    hints_.reserve(hints.size());
    for (const auto& h : hints) hints_.emplace_back(rules::CellPattern::Fold(h, folder));
}

namespace {

// Mask needs at least as many bits as there are hints, or the cast would drop hits. Masks stand at
// the same index as their strings.
template <class Mask>
std::vector<Mask> masksOf(const rules::CaseFolder& folder, const SharedStrings& shared, Patterns hints) {
    std::vector<Mask> masks;
    masks.reserve(shared.size());
    rules::CellFolder cells(folder);
    for (const auto& s : shared) masks.push_back(static_cast<Mask>(maskOf(hints, cells.fold(s))));
    return masks;
}

}  // namespace

// The pointer refers into sharedMasks_ and holds until forget(). A failure to read the strings is
// remembered and returned for every group not to be read again.
Result<const FindIndex::Masks*> FindIndex::sharedMasks(BookReader& book, std::size_t group) {
    if (sharedError_) return *sharedError_;
    if (auto it = sharedMasks_.find(group); it != sharedMasks_.end()) return &it->second;
    auto shared = book.sharedStrings();
    if (!shared) {
        sharedError_ = shared.error();
        return shared.error();
    }
    // The last group may be short: with 70 hints, group 1 starts at 64 and holds 6, so one byte
    // per string is enough.
    const std::size_t first = group * kGroup;
    const Patterns hints(hints_.data() + first, std::min(kGroup, hints_.size() - first));
    const SharedStrings& strings = *shared.value();
    Masks& masks = sharedMasks_[group];
    if (hints.size() <= 8) masks = masksOf<std::uint8_t>(folder_, strings, hints);
    else if (hints.size() <= 16) masks = masksOf<std::uint16_t>(folder_, strings, hints);
    else if (hints.size() <= 32) masks = masksOf<std::uint32_t>(folder_, strings, hints);
    else masks = masksOf<std::uint64_t>(folder_, strings, hints);
    return &masks;
}

FindIndex::SheetHits& FindIndex::scanSheet(BookReader& book, std::size_t sheet, std::size_t group) {
    const std::size_t groups = (hints_.size() + kGroup - 1) / kGroup;
    // Sheets that read one part share what was found in it.
    const std::size_t key = book.cellSource(sheet) * groups + group;
    if (auto it = sheets_.find(key); it != sheets_.end()) return it->second;
    // The entry is made before anything is read, so a failure is kept too and not tried again
    // until forget().
    SheetHits& hits = sheets_[key];
    const std::size_t first = group * kGroup;
    const Patterns hints(hints_.data() + first, std::min(kGroup, hints_.size() - first));
    hits.first.assign(hints.size(), std::nullopt);
    hits.text.assign(hints.size(), std::string());
    auto masks = sharedMasks(book, group);
    if (!masks) {
        hits.error = masks.error();
        return hits;
    }
    // The masks were made from these strings: reading them again cannot fail.
    auto shared = book.sharedStrings();
    if (!shared) {
        hits.error = shared.error();
        return hits;
    }
    // Picks the scan that fits the stored mask width. Hits recorded before a read error stay
    // beside that error, and find() weighs the two.
    std::visit(
        [&](const auto& narrow) {
            using Mask = typename std::decay_t<decltype(narrow)>::value_type;
            HintScan<Mask> scan(folder_, hints, narrow, *shared.value(), hits.first, hits.text);
            if (auto status = book.scanCells(sheet, scan); !status) hits.error = status.error();
        },
        *masks.value());
    return hits;
}

Result<std::optional<CellPosition>> FindIndex::findOne(BookReader& book, std::size_t sheet,
                                                       const rules::CellPattern& pattern, std::string* text) {
    auto shared = book.sharedStrings();
    if (!shared) return shared.error();
    SingleScan scan(folder_, pattern, *shared.value());
    if (auto status = book.scanCells(sheet, scan); !status) return status.error();
    if (text) *text = std::move(scan.hitText);
    return scan.hit;
}

Result<std::optional<CellPosition>> FindIndex::find(BookReader& book, std::size_t sheet, std::string_view keyword,
                                                    std::string* text) {
    std::string folded = rules::CellPattern::Fold(keyword, folder_);
    // A keyword that folds to nothing is found nowhere; the sheet is not read and `text` is left
    // as it was.
    if (folded.empty()) return std::optional<CellPosition>{};
    for (std::size_t i = 0; i < hints_.size(); ++i) {
        if (hints_[i].folded() != folded) continue;
        // Hint 70, counted from 0, lies in group 1 at bit 6.
        SheetHits& hits = scanSheet(book, sheet, i / kGroup);
        const std::size_t bit = i % kGroup;
        // Text read before damage later in the sheet still counts.
        if (hits.first[bit] || !hits.error) {
            if (text) *text = hits.text[bit];
            return hits.first[bit];
        }
        // Without a hit, damage means the keyword may stand in the unread part, so the error is
        // returned instead of "none".
        return *hits.error;
    }
    return findOne(book, sheet, rules::CellPattern(std::move(folded)), text);
}

}  // namespace veskaro::automation
