#pragma once
// A workbook's shared strings, packed: the texts one after another in one buffer and
// the end of each. A table of millions of strings costs its text and four bytes a
// string, so an empty string costs no more than the index that refers to it.
// A table read from a workbook holds a reservation of the process's text pool and
// grows only within it; what it could not take, or damage its reader read past, is
// kept as the table's damage beside the strings read before.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/read_error.h"
#include "automation/book/text_pool.h"

namespace veskaro::automation {

class SharedStrings {
public:
    class const_iterator {
    public:
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        const_iterator(const SharedStrings* table, std::size_t at) : table_(table), at_(at) {}
        std::string_view operator*() const { return (*table_)[at_]; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        const SharedStrings* table_ = nullptr;
        std::size_t at_ = 0;
    };

    // Ends are 32-bit: the readers stop far below this much text.
    static constexpr std::uint64_t kMaxTextBytes = std::numeric_limits<std::uint32_t>::max();
    // What an entry costs besides its text.
    static constexpr std::uint64_t kEntryBytes = sizeof(std::uint32_t);

    SharedStrings() = default;
    // A table of at most budget.bytes() of text and index.
    explicit SharedStrings(TextReservation budget) : budget_(std::move(budget)), bounded_(true) {}
    SharedStrings(SharedStrings&&) = default;
    SharedStrings& operator=(SharedStrings&&) = default;

    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::uint64_t textBytes() const { return text_.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, ends_.size()); }

    // Text and index held.
    std::uint64_t cost() const { return text_.size() + kEntryBytes * ends_.size(); }

    // False, and nothing added, when the table would pass kMaxTextBytes or its budget.
    bool push_back(std::string_view text) {
        if (text.size() > kMaxTextBytes - text_.size()) return false;
        if (bounded_ && cost() + kEntryBytes + text.size() > budget_.bytes()) return false;
        text_.append(text);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
        return true;
    }
    void reserve(std::size_t strings) { ends_.reserve(strings); }
    // Once the table is complete: what the pool reserved beyond its cost goes back.
    void complete() { budget_.keep(cost()); }

    // Why the table holds fewer strings than its part: the first damage noted.
    const std::optional<ReadError>& damage() const { return damage_; }
    void noteDamage(ReadError error) {
        if (!damage_) damage_ = std::move(error);
    }
    // The damage of a table whose budget was spent at `offset` of `part`.
    void noteBudgetSpent(std::string part, std::uint64_t offset) {
        noteDamage(readError(std::move(part), offset,
                             "shared strings of at most " + std::to_string(budget_.bytes()) +
                                 " bytes of decoded text (the rest is not searched)"));
    }
    // Gives back what growing by doubling left unused, once the table is complete.
    void shrink_to_fit() {
        text_.shrink_to_fit();
        ends_.shrink_to_fit();
    }
    std::vector<std::string> toVector() const { return std::vector<std::string>(begin(), end()); }

    friend bool operator==(const SharedStrings& a, const SharedStrings& b) {
        return a.text_ == b.text_ && a.ends_ == b.ends_;
    }

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;
    TextReservation budget_;
    bool bounded_ = false;
    std::optional<ReadError> damage_;
};

}  // namespace veskaro::automation
