#include <charconv>

#include "automation/ooxml/parts.h"

namespace veskaro::automation::ooxml {

namespace {

std::uint32_t idOf(std::string_view text) {
    std::uint32_t id = 0;
    const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && p == text.data() + text.size() ? id : 0;
}

// The number formats of numFmts and, in order, the format of each cell style in
// cellXfs (a cell's "s" counts there). The formats of cell style templates
// (cellStyleXfs) and of conditional formats (dxfs) are no cell's own.
class StylesHandler : public xml::SaxHandler {
public:
    explicit StylesHandler(CellFormatsBuilder& out) : out_(out) {}
    bool tooMany = false;

    void startElement(std::string_view local, const xml::Attributes& a) override {
        if (local == "numFmts") {
            inFormats_ = true;
        } else if (local == "cellXfs") {
            inStyles_ = true;
        } else if (inFormats_ && local == "numFmt") {
            if (a.has("numFmtId")) keep(out_.addFormat(idOf(a.get("numFmtId")), a.get("formatCode")));
        } else if (inStyles_ && local == "xf") {
            keep(out_.addStyle(idOf(a.get("numFmtId"))));
        }
    }
    void endElement(std::string_view local) override {
        if (local == "numFmts") inFormats_ = false;
        if (local == "cellXfs") {
            inStyles_ = false;
            stopRequested = true;  // numFmts comes before it; nothing after is needed
        }
    }
    void characters(std::string_view) override {}

private:
    void keep(bool added) {
        if (added) return;
        tooMany = true;
        stopRequested = true;
    }

    CellFormatsBuilder& out_;
    bool inFormats_ = false, inStyles_ = false;
};

}  // namespace

Result<CellFormats> readStyles(xml::SaxParser& parser, const package::PartSource& part, DateSystem dates) {
    CellFormatsBuilder builder;
    StylesHandler handler(builder);
    if (auto status = part.parse(parser, kMaxSmallPart, handler); !status) return status.error();
    if (handler.tooMany)
        return readError(std::string(part.name()), 0,
                         "at most " + std::to_string(kMaxNumberFormats) + " number formats and " +
                             std::to_string(kMaxCellStyles) + " cell styles");
    return builder.build(dates);
}

}  // namespace veskaro::automation::ooxml
