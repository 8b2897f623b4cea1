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
    bool budgetSpent = false;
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
            if (out_.size() >= kMaxSharedStrings) {
                overflow = true;
                stopRequested = true;
                return;
            }
            if (!out_.push_back(current_)) {
                budgetSpent = true;
                stopRequested = true;
                return;
            }
            current_.clear();
        }
    }
    void characters(std::string_view text) {
        if (capture_) appendBounded(current_, text);
    }

private:
    SharedStrings& out_;
    std::string current_;
    int phonetic_ = 0;
    bool capture_ = false;
};

// Text in the part is at least as long decoded, but for a UTF-16 part, whose 2 bytes
// a unit become at most 3; an entry ("<si/>") is longer than its 4-byte index.
std::uint64_t mostCostOf(std::uint64_t partBytes) { return partBytes + partBytes / 2 + SharedStrings::kEntryBytes; }

template <bool withSaxOnly>
Result<SharedStrings> readStrings(xml::SaxParser& parser, const package::PartSource& part, TextPool& pool) {
    SharedStrings strings(pool.reserve(mostCostOf(part.size())));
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
    if (handler.budgetSpent) strings.noteBudgetSpent(std::string(part.name()), 0);
    strings.complete();
    return strings;
}

}  // namespace

Result<SharedStrings> readSharedStringsWithin(xml::SaxParser& parser, const package::PartSource& part, TextPool& pool) {
    return readStrings<false>(parser, part, pool);
}

Result<SharedStrings> readSharedStrings(xml::SaxParser& parser, const package::PartSource& part) {
    return readStrings<false>(parser, part, TextPool::process());
}

Result<SharedStrings> readSharedStringsSax(xml::SaxParser& parser, const package::PartSource& part) {
    return readStrings<true>(parser, part, TextPool::process());
}

}  // namespace veskaro::automation::ooxml
