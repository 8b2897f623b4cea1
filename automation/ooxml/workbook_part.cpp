/*
 * Pulls the sheet list out of the workbook part in one streaming pass. WorkbookHandler collects
 * sheets and the date system while the parser runs, and asks the parser to stop once the list
 * closes or grows too long. readWorkbookSheets then turns the handler's flags into a result, so
 * the sheet limit becomes an error only after parsing has ended.
 */
#include "automation/ooxml/workbook_part.h"

#include "automation/package/relationships.h"

namespace veskaro::automation::ooxml {

namespace {

class WorkbookHandler : public xml::SaxHandler {
public:
    explicit WorkbookHandler(std::vector<package::WorkbookSheet>& out) : out_(out) {}
    bool tooMany = false;
    bool date1904 = false;

    void startElement(std::string_view local, const xml::Attributes& a) override {
        if (local == "workbookPr") {
            const std::string_view value = a.get("date1904");
            // Any other value leaves the 1900 system, as does a workbook without this element. The
            // element precedes the sheet list in the format's order, so it has been seen by the
            // time the parser is stopped there.
            date1904 = value == "1" || value == "true";
        } else if (local == "sheets") {
            inSheets_ = true;
        } else if (inSheets_ && local == "sheet") {
            // Tested before adding: exactly kMaxSheets sheets pass, and the next one sets the flag
            // and is not stored.
            if (out_.size() >= kMaxSheets) {
                tooMany = true;
                stopRequested = true;
                return;
            }
            package::WorkbookSheet s;
            s.entry.name = a.get("name");
            const std::string_view state = a.get("state");
            // An unknown state counts as visible, so such a sheet is not taken for a hidden one.
            s.entry.visibility = state == "hidden"       ? SheetVisibility::Hidden
                                 : state == "veryHidden" ? SheetVisibility::VeryHidden
                                                         : SheetVisibility::Visible;
            // Matches the id of a relationship of the workbook part; PackageBook compares the two
            // to find sheet parts that no entry names.
            s.relationshipId = a.get("id");
            out_.push_back(std::move(s));
        }
    }
    void endElement(std::string_view local) override {
        if (local == "sheets") {
            inSheets_ = false;
            stopRequested = true;  // nothing after the sheet list is needed
        }
    }
    void characters(std::string_view) override {}

private:
    std::vector<package::WorkbookSheet>& out_;
    bool inSheets_ = false;
};

}  // namespace

Result<std::vector<package::WorkbookSheet>> readWorkbookSheets(xml::SaxParser& parser, const package::PartSource& workbookPart,
                                                               bool* date1904) {
    std::vector<package::WorkbookSheet> sheets;
    WorkbookHandler handler(sheets);
    if (auto status = workbookPart.parse(parser, kMaxLargePart, handler); !status)
        return status.error();
    // Written before the limit is checked, so the caller's value is also set when too many sheets
    // are refused, but stays untouched when parsing fails.
    if (date1904) *date1904 = handler.date1904;
    if (handler.tooMany)
        return readError(std::string(workbookPart.name()), 0, "at most " + std::to_string(kMaxSheets) + " sheets");
    return sheets;
}

}  // namespace veskaro::automation::ooxml
