#include "automation/xlsb/binary_parts.h"
#include "automation/xlsb/record_reader.h"
#include "automation/xlsb/record_types.h"
#include "automation/xlsb/xlsb_strings.h"

namespace veskaro::automation::xlsb {

namespace {

class StyleRecords : public RecordHandler {
public:
    StyleRecords(std::string_view partName, CellFormatsBuilder& out) : partName_(partName), out_(out) {}

    bool wants(std::uint32_t type) const override {
        return type == rt::kFmt || type == rt::kXf || type == rt::kBeginCellXfs || type == rt::kEndCellXfs;
    }

    bool record(const Record& r) override {
        RecordCursor cursor(r.data);
        switch (r.type) {
            case rt::kBeginCellXfs:
                inCellStyles_ = true;
                return true;
            case rt::kEndCellXfs:
                return false;  // the formats come before; nothing after is needed
            case rt::kFmt: {
                std::uint16_t id = 0;
                if (!cursor.u16(id) || !readWideString(cursor, code_)) return fail(r, "a number format's id and code");
                return out_.addFormat(id, code_) || fail(r, "at most " + std::to_string(kMaxNumberFormats) + " number formats");
            }
            default: {
                // Style templates (BrtBeginCellStyleXFs) hold BrtXF records too; a cell
                // names only those of the cell styles.
                if (!inCellStyles_) return true;
                std::uint16_t parent = 0, format = 0;
                if (!cursor.u16(parent) || !cursor.u16(format)) return fail(r, "a cell style's number format");
                return out_.addStyle(format) || fail(r, "at most " + std::to_string(kMaxCellStyles) + " cell styles");
            }
        }
    }

private:
    bool fail(const Record& r, std::string expected) {
        error = readError(std::string(partName_), r.offset, std::move(expected));
        return false;
    }

    std::string_view partName_;
    CellFormatsBuilder& out_;
    std::string code_;
    bool inCellStyles_ = false;
};

}  // namespace

Result<CellFormats> readStylesBin(const package::PartSource& part, DateSystem dates) {
    CellFormatsBuilder builder;
    StyleRecords handler(part.name(), builder);
    if (auto status = readRecords(part, kMaxSmallPart, handler); !status) return status.error();
    return builder.build(dates);
}

}  // namespace veskaro::automation::xlsb
