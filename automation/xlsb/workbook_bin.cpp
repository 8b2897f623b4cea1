#include "automation/package/relationships.h"
#include "automation/xlsb/binary_parts.h"
#include "automation/xlsb/record_reader.h"
#include "automation/xlsb/record_types.h"
#include "automation/xlsb/xlsb_strings.h"

namespace veskaro::automation::xlsb {

namespace {

class WorkbookRecords : public RecordHandler {
public:
    WorkbookRecords(std::string_view partName, std::vector<package::WorkbookSheet>& out)
        : partName_(partName), out_(out) {}
    bool date1904 = false;

    bool wants(std::uint32_t type) const override {
        return type == rt::kBundleSh || type == rt::kEndBundleShs || type == rt::kWbProp;
    }

    bool record(const Record& r) override {
        if (r.type == rt::kEndBundleShs) return false;  // nothing after the sheet list is needed
        if (r.type == rt::kWbProp) {
            // Its flags open it; bit 0 says serial dates count from 1904.
            std::uint32_t flags = 0;
            RecordCursor cursor(r.data);
            date1904 = cursor.u32(flags) && (flags & 1u) != 0;
            return true;
        }
        if (out_.size() >= kMaxSheets)
            return fail(r, "at most " + std::to_string(kMaxSheets) + " sheets");
        package::WorkbookSheet sheet;
        // Workbooks saved by a pre-release of the format hold 4 more bytes before the
        // tab id; their entries read only when those are passed over.
        if (!readEntry(r, 0, sheet) && !readEntry(r, 4, sheet))
            return fail(r, "a sheet entry with its state, relationship and name");
        out_.push_back(std::move(sheet));
        return true;
    }

private:
    static bool readEntry(const Record& r, std::size_t extra, package::WorkbookSheet& sheet) {
        RecordCursor cursor(r.data);
        std::uint32_t state = 0, tabId = 0;
        if (!cursor.u32(state) || !cursor.skip(extra) || !cursor.u32(tabId) ||
            !readNullableWideString(cursor, sheet.relationshipId) || !readWideString(cursor, sheet.entry.name))
            return false;
        sheet.entry.visibility = state == 1   ? SheetVisibility::Hidden
                                 : state == 2 ? SheetVisibility::VeryHidden
                                              : SheetVisibility::Visible;
        return true;
    }

    bool fail(const Record& r, std::string expected) {
        error = readError(std::string(partName_), r.offset, std::move(expected));
        return false;
    }

    std::string_view partName_;
    std::vector<package::WorkbookSheet>& out_;
};

}  // namespace

Result<std::vector<package::WorkbookSheet>> readWorkbookBin(const package::PartSource& part, bool* date1904) {
    std::vector<package::WorkbookSheet> sheets;
    WorkbookRecords handler(part.name(), sheets);
    if (auto status = readRecords(part, kMaxLargePart, handler); !status) return status.error();
    if (date1904) *date1904 = handler.date1904;
    // Every workbook has a sheet. A part that lists none has lost its entries (their
    // record types changed, or a length lie earlier threw the records off): it is
    // damaged, never an empty workbook found to hold nothing.
    if (sheets.empty()) return readError(std::string(part.name()), 0, "a sheet entry (BrtBundleSh)");
    return sheets;
}

}  // namespace veskaro::automation::xlsb
