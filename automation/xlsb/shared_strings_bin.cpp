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

class SharedStringRecords : public RecordHandler {
public:
    SharedStringRecords(std::string_view partName, SharedStrings& out) : partName_(partName), out_(out) {}

    bool wants(std::uint32_t type) const override {
        return type == rt::kBeginSst || type == rt::kSstItem || type == rt::kEndSst;
    }

    bool record(const Record& r) override {
        RecordCursor cursor(r.data);
        switch (r.type) {
            case rt::kBeginSst: {
                std::uint32_t total = 0, unique = 0;
                if (!cursor.u32(total) || !cursor.u32(unique)) return fail(r, "the counts of the string table");
                if (unique > kMaxSharedStrings) return tooMany(r);
                out_.reserve(std::min<std::size_t>(unique, kMaxReserve));
                return true;
            }
            case rt::kSstItem: {
                if (out_.size() >= kMaxSharedStrings) return tooMany(r);
                std::string text;
                if (!readRichString(cursor, text)) return fail(r, "a string within its record");
                bytes_ += text.size();
                if (bytes_ > kMaxSharedStringBytes)
                    return fail(r, "shared strings of at most " + std::to_string(kMaxSharedStringBytes) + " bytes");
                out_.push_back(std::move(text));
                return true;
            }
            default:
                return false;  // the end of the table
        }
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
    std::uint64_t bytes_ = 0;
};

}  // namespace

Result<SharedStrings> readSharedStringsBin(const package::PartSource& part) {
    SharedStrings strings;
    SharedStringRecords handler(part.name(), strings);
    if (auto status = readRecords(part, kMaxLargePart, handler); !status) return status.error();
    return strings;
}

}  // namespace veskaro::automation::xlsb
