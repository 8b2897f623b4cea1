/*
 * Turns each comment of a comments part into a ShapeEntry marked as a note, so that comments and
 * drawing shapes share one list. CommentsHandler builds one entry at a time between a comment's
 * start and end, gathering text only while a capture flag is set.
 */
#include "automation/book/cell_address.h"
#include "automation/package/shape_parts.h"
#include "automation/package/relationships.h"
#include "automation/package/xstring.h"

namespace veskaro::automation::package {

namespace {

class CommentsHandler : public xml::SaxHandler {
public:
    explicit CommentsHandler(std::vector<ShapeEntry>& out) : out_(out) {}

    void startElement(std::string_view local, const xml::Attributes& a) override {
        if (local == "comment") {
            current_ = ShapeEntry{};
            current_.hasTextFrame = true;
            // Comments get a name from their order in the part, so the third becomes "Comment 3".
            current_.name = "Comment " + std::to_string(++comments_);
            current_.note = true;
            CellPosition at;
            // A reference that does not parse leaves the entry's default position; the comment's
            // text is still kept.
            if (ParseA1(a.get("ref"), kStoredA1, at)) {
                current_.bottomRow = at.row;
                current_.rightColumn = at.column;
            }
            inComment_ = true;
            phonetic_ = 0;
        } else if (inComment_ && local == "rPh") {
            ++phonetic_;
        } else if (inComment_ && local == "t") {
            // Text inside a phonetic run is a reading aid for the words beside it, so taking it
            // would repeat them in another script. The texts of ordinary runs are joined with
            // nothing between them.
            capture_ = phonetic_ == 0;
        }
    }
    void endElement(std::string_view local) override {
        if (local == "t") {
            capture_ = false;
        } else if (local == "rPh") {
            if (phonetic_ > 0) --phonetic_;
        } else if (local == "comment" && inComment_) {
            inComment_ = false;
            // Done on the complete text, because the parser may deliver it in pieces and an
            // encoded sequence could be split between two of them.
            decodeXString(current_.text);
            // The limit covers the whole list, including entries that were in `out` before this
            // part was read.
            if (out_.size() >= kMaxShapes) {
                stopRequested = true;
                return;
            }
            out_.push_back(std::move(current_));
        }
    }
    void characters(std::string_view text) override {
        if (capture_) appendBounded(current_.text, text);
    }

private:
    std::vector<ShapeEntry>& out_;
    ShapeEntry current_;
    int phonetic_ = 0, comments_ = 0;
    bool inComment_ = false, capture_ = false;
};

}  // namespace

Result<void> readComments(xml::SaxParser& parser, const PartSource& part, std::vector<ShapeEntry>& out) {
    CommentsHandler handler(out);
    return part.parse(parser, kMaxSmallPart, handler);
}

}  // namespace veskaro::automation::package
