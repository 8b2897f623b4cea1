#include <algorithm>

#include "automation/book/bounded_text.h"
#include "automation/book/limits.h"
#include "automation/package/relationships.h"
#include "automation/xlsb/binary_parts.h"
#include "automation/xlsb/record_reader.h"
#include "automation/xlsb/record_types.h"
#include "automation/xlsb/xlsb_strings.h"

namespace veskaro::automation::xlsb {

namespace {

// The declared count only sizes the first allocation, never more than this many
// entries: the part's own items decide how far the table grows.
constexpr std::size_t kMaxReserve = 1u << 16;

// An item is at least 7 bytes of part (a 2-byte header, the flags, the count) for
// the 4 of its index, and each UTF-16 unit (2 bytes) becomes at most 3 of UTF-8: the
// table costs at most 1.5 times its part.
std::uint64_t mostCostOf(std::uint64_t partBytes) { return partBytes + partBytes / 2 + SharedStrings::kEntryBytes; }

class SharedStringRecords : public RecordHandler {
public:
    SharedStringRecords(std::string_view partName, SharedStrings& out) : partName_(partName), out_(out) {}

    // Row and cell records are read too: none belongs in a string table, so one there
    // is the bytes of items read out of step after a length that lied.
    bool wants(std::uint32_t type) const override {
        return type == rt::kBeginSst || type == rt::kSstItem || type == rt::kEndSst || type <= rt::kFmlaError;
    }

    bool record(const Record& r) override {
        RecordCursor cursor(r.data);
        if (r.type <= rt::kFmlaError) {
            if (!out_.damage())
                out_.noteDamage(readError(std::string(partName_), r.offset, "string items, not a row or cell record"));
            return true;
        }
        switch (r.type) {
            case rt::kBeginSst: {
                std::uint32_t total = 0, unique = 0;
                // A second header is bytes of the table repeated or read out of step.
                if (begun_) return fail(r, "one header of the string table");
                begun_ = true;
                if (!cursor.u32(total) || !cursor.u32(unique)) return fail(r, "the counts of the string table");
                if (unique > kMaxSharedStrings) return tooMany(r);
                declared_ = unique;
                out_.reserve(std::min<std::size_t>(unique, kMaxReserve));
                return true;
            }
            case rt::kSstItem: {
                if (out_.size() >= kMaxSharedStrings) return tooMany(r);
                if (!readRichString(cursor, text_)) return fail(r, "a string within its record");
                if (!out_.push_back(text_)) {
                    out_.noteBudgetSpent(std::string(partName_), r.offset);
                    return false;
                }
                return true;
            }
            default:
                return false;  // the end of the table
        }
    }

    // A table that ends before the count its header declares has lost strings that
    // cells refer to: what it holds is searched, the rest is reported. One that holds
    // more has items repeated or read out of step, which moves the strings the cells'
    // numbers find.
    void checkCount(std::uint64_t endOffset) {
        if (out_.damage() || out_.size() == declared_) return;
        out_.noteDamage(readError(std::string(partName_), endOffset,
                                  std::to_string(declared_) + " shared strings as the table's header declares, not " +
                                      std::to_string(out_.size())));
    }

private:
    bool tooMany(const Record& r) {
        return fail(r, "at most " + std::to_string(kMaxSharedStrings) + " shared strings");
    }
    bool fail(const Record& r, std::string expected) {
        error = readError(std::string(partName_), r.offset, std::move(expected));
        return false;
    }

    std::string_view partName_;
    SharedStrings& out_;
    std::string text_;
    std::uint64_t declared_ = 0;
    bool begun_ = false;
};

}  // namespace

SharedStrings readSharedStringsBin(const package::PartSource& part, TextPool& pool) {
    SharedStrings strings(pool.reserve(mostCostOf(part.size())));
    SharedStringRecords handler(part.name(), strings);
    if (auto status = readRecords(part, kMaxLargePart, handler); !status) strings.noteDamage(status.error());
    handler.checkCount(part.size());
    strings.complete();
    return strings;
}

}  // namespace veskaro::automation::xlsb
