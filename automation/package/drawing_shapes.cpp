/*
 * Collects the shapes of a drawing part, with their names, texts and anchor corners.
 * DrawingHandler keeps the position of the current anchor and gives it to each shape that closes
 * inside it, which relies on the corners coming before the shapes. One pointer, `capture_`,
 * decides whether character data goes to a row number, a column number or the shape's text.
 * Branches of alternate content that are not wanted are skipped by depth, leaving the rest of the
 * state untouched.
 */
#include <charconv>

#include "automation/package/shape_parts.h"
#include "automation/package/relationships.h"

namespace veskaro::automation::package {

namespace {

// Walks the anchors of a drawing part. Every text-bearing shape counts on its own,
// also inside groups; of an alternate-content block only the first choice is read,
// since the fallback repeats the same objects for older readers.
class DrawingHandler : public xml::SaxHandler {
public:
    explicit DrawingHandler(std::vector<ShapeEntry>& out) : out_(out) {}

    void startElement(std::string_view local, const xml::Attributes& a) override {
        // Counted even while skipping, so that the end of the skipped element can be recognised by
        // its depth.
        ++depth_;
        if (skipUntil_ != 0) return;
        if (local == "AlternateContent") {
            // One flag per open block, stacked because these blocks can nest.
            choiceTaken_.push_back(false);
        } else if (local == "Choice" || local == "Fallback") {
            // The first branch is read and the later ones are skipped: Choice, Choice, Fallback
            // gives read, skip, skip. A Fallback with no Choice before it is read. A branch
            // outside any block is skipped.
            if (choiceTaken_.empty() || choiceTaken_.back()) {
                skipUntil_ = depth_;
                return;
            }
            choiceTaken_.back() = true;
        } else if (local == "twoCellAnchor" || local == "oneCellAnchor" || local == "absoluteAnchor") {
            // Reset so that an anchor without cell corners, such as an absolute one, does not
            // inherit the previous anchor's position.
            anchorRow_ = anchorColumn_ = 0;
        } else if (local == "to" || local == "from") {
            // The bottom right corner is wanted, so "to" replaces what "from" gave. A one-cell
            // anchor has no "to" and keeps its "from" position.
            inCorner_ = local == "to" || anchorRow_ == 0;
        } else if (inCorner_ && (local == "row" || local == "col")) {
            capture_ = local == "row" ? &anchorRowText_ : &anchorColumnText_;
            capture_->clear();
        } else if (local == "sp" || local == "pic" || local == "graphicFrame" || local == "cxnSp") {
            // Only the outermost of nested shape elements starts an entry. Group elements are not
            // counted here, so each shape in a group gets its own.
            if (open_ == 0) beginShape(local == "sp");
            ++open_;
        } else if (open_ > 0 && local == "cNvPr" && current_.name.empty()) {
            // The first non-empty name wins, so a nested element cannot rename the shape.
            current_.name = a.get("name");
            current_.nameStored = !current_.name.empty();
        } else if (open_ > 0 && local == "txBody") {
            inText_ = true;
            paragraphs_ = 0;
        } else if (inText_ && local == "p") {
            // A line break goes before each paragraph but the first: paragraphs A and B give
            // "A\nB", with none at the end.
            if (paragraphs_++ > 0) appendBounded(current_.text, "\n");
        } else if (inText_ && local == "br") {
            appendBounded(current_.text, "\n");
        } else if (inText_ && local == "t") {
            capture_ = &current_.text;
        }
    }

    void endElement(std::string_view local) override {
        if (skipUntil_ != 0) {
            // Compares before counting down. If a branch at depth 4 is skipped, its children end
            // at depth 5 or more and only its own end, at 4, lifts the skip.
            if (depth_-- == skipUntil_) skipUntil_ = 0;
            return;
        }
        --depth_;
        if (local == "AlternateContent") {
            if (!choiceTaken_.empty()) choiceTaken_.pop_back();
        } else if (local == "row" || local == "col") {
            finishCorner(local);
        } else if (local == "to" || local == "from") {
            inCorner_ = false;
        } else if (local == "t") {
            capture_ = nullptr;
        } else if (local == "txBody") {
            inText_ = false;
        } else if (open_ > 0 && (local == "sp" || local == "pic" || local == "graphicFrame" || local == "cxnSp")) {
            if (--open_ == 0) finishShape();
        }
    }

    void characters(std::string_view text) override {
        // `capture_` may still be set from outside a skipped branch, so the skip is tested here as
        // well.
        if (capture_ != nullptr && skipUntil_ == 0) appendBounded(*capture_, text);
    }

private:
    void beginShape(bool textFrame) {
        current_ = ShapeEntry{};
        current_.hasTextFrame = textFrame;
    }
    void finishShape() {
        // Shapes of one group share the corner of their anchor, not a position of their own.
        current_.bottomRow = anchorRow_;
        current_.rightColumn = anchorColumn_;
        if (out_.size() < kMaxShapes) out_.push_back(std::move(current_));
        else stopRequested = true;
        current_ = ShapeEntry{};
        inText_ = false;
    }
    void finishCorner(std::string_view local) {
        // Rows and columns outside an anchor corner are ignored; `capture_` shows whether one of
        // the two corner texts was being filled.
        if (capture_ == nullptr || (capture_ != &anchorRowText_ && capture_ != &anchorColumnText_)) return;
        std::uint32_t n = 0;
        const std::string& s = *capture_;
        // Text without leading digits, or a number beyond 32 bits, leaves n at 0, which then
        // counts as the first row or column.
        std::from_chars(s.data(), s.data() + s.size(), n);
        // A stored 4 becomes 5. The largest value stays as it is, since adding one would wrap to
        // 0, which means no position.
        if (n < 0xFFFFFFFFu) ++n;  // anchors count from 0, cells from 1
        (local == "row" ? anchorRow_ : anchorColumn_) = n;
        capture_ = nullptr;
    }

    std::vector<ShapeEntry>& out_;
    ShapeEntry current_;
    std::vector<bool> choiceTaken_;
    std::string anchorRowText_, anchorColumnText_;
    std::string* capture_ = nullptr;
    std::uint32_t anchorRow_ = 0, anchorColumn_ = 0;
    int depth_ = 0, skipUntil_ = 0, open_ = 0, paragraphs_ = 0;
    bool inText_ = false, inCorner_ = false;
};

}  // namespace

// Appends to `out`, so shapes already there count towards the limit. If parsing fails, those
// finished before the failure remain in the list.
Result<void> readDrawingShapes(xml::SaxParser& parser, const PartSource& part, std::vector<ShapeEntry>& out) {
    DrawingHandler handler(out);
    return part.parse(parser, kMaxSmallPart, handler);
}

}  // namespace veskaro::automation::package
