#include "automation/ooxml/fast_part.h"
#include "automation/ooxml/parts.h"
#include "automation/package/relationships.h"
#include "automation/package/xstring.h"

namespace veskaro::automation::ooxml {

namespace {

// Rich-text runs are joined; phonetic guides (rPh) are not part of the cell's text.
// Runs on xml::XmlScanner, or on SaxParser through SaxAdapter for UTF-16 parts.
class SharedStringsHandler {
public:
    explicit SharedStringsHandler(SharedStrings& out) : out_(out) {}
    bool overflow = false;
    bool stopRequested = false;

    template <class Attributes>
    void startElement(std::string_view local, const Attributes&) {
        if (local == "si") {
            current_.clear();
            phonetic_ = 0;
        } else if (local == "t") {
            capture_ = phonetic_ == 0;
        } else if (local == "rPh") {
            ++phonetic_;
        }
    }
    void endElement(std::string_view local) {
        if (local == "t") {
            capture_ = false;
        } else if (local == "rPh") {
            if (phonetic_ > 0) --phonetic_;
        } else if (local == "si") {
            package::decodeXString(current_);
            bytes_ += current_.size();
            if (out_.size() >= kMaxSharedStrings || bytes_ > kMaxSharedStringBytes) {
                overflow = true;
                stopRequested = true;
                return;
            }
            out_.push_back(std::move(current_));
            current_.clear();
        }
    }
    void characters(std::string_view text) {
        if (capture_) appendBounded(current_, text);
    }

private:
    SharedStrings& out_;
    std::string current_;
    std::uint64_t bytes_ = 0;
    int phonetic_ = 0;
    bool capture_ = false;
};

template <bool withSaxOnly>
Result<SharedStrings> readStrings(xml::SaxParser& parser, const package::PartSource& part) {
    SharedStrings strings;
    SharedStringsHandler handler(strings);
    Result<void> status;
    if constexpr (withSaxOnly) {
        SaxAdapter<SharedStringsHandler> adapter(handler);
        status = part.parse(parser, kMaxLargePart, adapter);
    } else {
        status = scanPart(parser, part, kMaxLargePart, handler);
    }
    if (!status) return status.error();
    if (handler.overflow)
        return readError(std::string(part.name()), 0, "at most " + std::to_string(kMaxSharedStrings) + " shared strings");
    return strings;
}

}  // namespace

Result<SharedStrings> readSharedStrings(xml::SaxParser& parser, const package::PartSource& part) {
    return readStrings<false>(parser, part);
}

Result<SharedStrings> readSharedStringsSax(xml::SaxParser& parser, const package::PartSource& part) {
    return readStrings<true>(parser, part);
}

}  // namespace veskaro::automation::ooxml
