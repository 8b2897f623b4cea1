#include "automation/xls/format_records.h"

#include <string>

#include "automation/cfb/little_endian.h"
#include "automation/xls/biff_strings.h"
#include "automation/xls/record_types.h"

namespace veskaro::automation::xls {

namespace {

constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::size_t kXfFormatEnd = 4;  // font index, then format index

class FormatWalk {
public:
    FormatWalk(bool biff8, const CodePage& codePage, const char* part)
        : biff8_(biff8), codePage_(codePage), part_(part) {}

    // False once a limit is reached: nothing more is read.
    bool take(const BiffRecord& r) {
        switch (r.type) {
            case kDateMode:
                if (r.data.size() >= 2) date1904_ = cfb::le16(r.data.data()) == 1;
                return true;
            case kFormat: return format(r);
            case kXf:
                if (r.data.size() < kXfFormatEnd) {
                    damage(r, "an XF record holding its number format");
                    // Still a style: the cells after count it.
                    return keep(r, builder_.addStyle(0), kMaxCellStyles, "cell styles");
                }
                return keep(r, builder_.addStyle(cfb::le16(r.data.data() + 2)), kMaxCellStyles, "cell styles");
            default: return true;
        }
    }

    FormatReading finish() {
        return {builder_.build(date1904_ ? DateSystem::From1904 : DateSystem::From1900), std::move(damage_)};
    }
    void damage(const BiffRecord& r, std::string expected) {
        if (!damage_) damage_ = readError(part_, r.offset, std::move(expected));
    }

private:
    bool format(const BiffRecord& r) {
        if (r.data.size() < 2) {
            damage(r, "a FORMAT record holding its id");
            return true;
        }
        BiffRecord text = r;
        text.data = r.data.subspan(2);
        ContinuedReader in(std::span(&text, 1));
        code_.clear();
        // BIFF8 a Unicode string with a 16-bit count; BIFF5/7 code-page bytes, 8-bit count.
        // Some writers count a character more than the record holds: as with a cell's
        // label, the characters there are the code, and the workbook is not damaged.
        if (biff8_) (void)readUnicodeString(in, false, code_);
        else (void)readByteString(in, true, codePage_, code_);
        return keep(r, builder_.addFormat(cfb::le16(r.data.data()), code_), kMaxNumberFormats, "number formats");
    }

    bool keep(const BiffRecord& r, bool added, std::size_t limit, const char* what) {
        if (!added) damage(r, "at most " + std::to_string(limit) + " " + what);
        return added;
    }

    bool biff8_;
    const CodePage& codePage_;
    const char* part_;
    CellFormatsBuilder builder_;
    std::string code_;
    bool date1904_ = false;
    std::optional<ReadError> damage_;
};

}  // namespace

FormatReading readFormatRecords(const WorkbookStream& stream, bool biff8, const CodePage& codePage, const char* part) {
    FormatWalk walk(biff8, codePage, part);
    RecordStream records(stream, 0, part);
    // The globals' BOF was checked at opening; their records end at their EOF. The
    // globals' own damage was reported then: a walk that cannot go on keeps what it read.
    auto bof = records.next();
    if (!bof || !bof.value()) return walk.finish();
    for (;;) {
        auto next = records.next();
        if (!next || !next.value()) break;
        const BiffRecord& r = *next.value();
        if (r.type == record::kEof || r.type == record::kBof) break;
        if (!walk.take(r)) break;
    }
    return walk.finish();
}

}  // namespace veskaro::automation::xls
