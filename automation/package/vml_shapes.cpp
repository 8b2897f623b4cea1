/*
 * Scans VML in one forward pass, tag by tag, without an XML parser. The text before each tag is
 * routed by flags that tell whether the scan is inside a textbox or an anchor, and then the tag
 * itself updates those flags. One shape is filled across its nested tags and is appended only when
 * its closing tag arrives. The tag helpers work on views into the input, so nothing is copied
 * until a value is stored.
 */
#include <charconv>

#include "automation/package/shape_parts.h"
#include "text/utf.h"

namespace veskaro::automation::package {

namespace {

// The leading slash and the attributes are cut off before the prefix is dealt with: "/v:textbox"
// and "v:textbox style=..." both hand on "v:textbox". Stopping at a slash also makes "br/" read as
// "br".
std::string_view tagName(std::string_view tag) {
    // tag is the text between '<' and '>'
    std::size_t start = (!tag.empty() && tag[0] == '/') ? 1 : 0;
    std::size_t end = start;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '/' && tag[end] != '\t' && tag[end] != '\r' &&
           tag[end] != '\n')
        ++end;
    return xml::localName(tag.substr(start, end - start));
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // Setting bit 0x20 folds ASCII letters to lower case: 'S' is 0x53 and becomes 0x73, which is
    // 's'.
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
    return true;
}

// Returns the raw value between the quotes, entities not decoded, or an empty view when the
// attribute is absent or its quote is not closed. The name must follow white space or a colon and
// be followed directly by '=' and a quote, so a search for "id" passes over the end of "o:spid".
std::string_view attribute(std::string_view tag, std::string_view name) {
    for (std::size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        const bool startsWord = at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == ':' || tag[at - 1] == '\t' ||
                                           tag[at - 1] == '\n' || tag[at - 1] == '\r');
        std::size_t i = at + name.size();
        if (!startsWord || i >= tag.size() || tag[i] != '=') continue;
        ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        const char quote = tag[i];
        const auto close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) return {};
        return tag.substr(i + 1, close - i - 1);
    }
    return {};
}

// Appends character data with the XML entities resolved; unknown ones stay as written.
void appendDecoded(std::string& out, std::string_view text) {
    // The limit applies to the whole of out, so it also bounds text gathered over several calls.
    for (std::size_t i = 0; i < text.size() && out.size() < kMaxTextBytes; ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const auto semi = text.find(';', i);
        // At most 11 characters may stand between '&' and ';'. Otherwise only the ampersand is
        // written here, and the loop copies what follows as ordinary text.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += '&';
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name == "nbsp") text::AppendUtf8(out, 0xA0);
        else if (name.size() > 1 && name[0] == '#') {
            unsigned cp = 0;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // The whole number must be consumed: "&#65;" and "&#x41;" both give 'A', while "&#6z;"
            // and "&#x;" stay as written.
            if (ec != std::errc() || p != digits.data() + digits.size()) {
                out += '&';
                continue;
            }
            // "&#0;" is consumed but adds nothing, which keeps a null character out of the text.
            if (cp != 0) text::AppendUtf8(out, cp);
        } else {
            out += '&';
            continue;
        }
        // Moves to the semicolon; the loop's own increment then steps past it.
        i = semi;
    }
}

// Pretty-printed VML puts line breaks and indentation between tags; like HTML, that
// is layout, not text.
bool isLayoutWhitespace(std::string_view text) {
    // White space counts as layout only if it holds a line break: a single space between two tags
    // is kept as text, a line break with indentation is not.
    bool lineBreak = false;
    for (const char c : text) {
        if (c == '\n' || c == '\r') lineBreak = true;
        else if (c != ' ' && c != '\t') return false;
    }
    return lineBreak;
}

// The object type and the textbox flag are kept beside the entry because they decide, at the
// closing tag, whether the shape is listed.
struct VmlShape {
    ShapeEntry entry;
    std::string objectType;
    bool hasTextbox = false;
};

}  // namespace

void readVmlShapes(std::string_view vml, std::vector<ShapeEntry>& out) {
    VmlShape shape;
    // The list may already hold shapes from the caller; the final trimming starts here and leaves
    // those alone.
    const std::size_t first = out.size();
    bool inShape = false, inTextbox = false, inAnchor = false;
    std::string anchor;
    std::size_t i = 0;
    while (i < vml.size() && out.size() < kMaxShapes) {
        const auto lt = vml.find('<', i);
        const std::string_view text = vml.substr(i, (lt == std::string_view::npos ? vml.size() : lt) - i);
        if (inTextbox && !isLayoutWhitespace(text)) appendDecoded(shape.entry.text, text);
        // An anchor may be split by tags or comments, so its pieces are joined, at most 256 bytes
        // from each.
        if (inAnchor) anchor.append(text.substr(0, 256));
        if (lt == std::string_view::npos) break;
        // Comments are skipped whole, since a '>' inside one would otherwise end the tag early.
        // One that is not closed swallows the rest of the input.
        if (vml.compare(lt, 4, "<!--") == 0) {
            const auto end = vml.find("-->", lt + 4);
            i = end == std::string_view::npos ? vml.size() : end + 3;
            continue;
        }
        const auto gt = vml.find('>', lt);
        if (gt == std::string_view::npos) break;
        const std::string_view tag = vml.substr(lt + 1, gt - lt - 1);
        const bool closing = !tag.empty() && tag[0] == '/';
        const bool selfClosing = !tag.empty() && tag.back() == '/';
        const std::string_view name = tagName(tag);
        i = gt + 1;
        if (iequals(name, "shape") || iequals(name, "rect") || iequals(name, "roundrect")) {
            if (!closing) {
                // Starting afresh discards a shape whose closing tag has not come. A self-closing
                // shape leaves inShape false and is not listed either.
                shape = VmlShape{};
                // The id ties the shape to its drawing; it is not a name the
                // control is listed by elsewhere, so it is not taken as stored.
                shape.entry.name = attribute(tag, "id");
                inShape = !selfClosing;
            } else if (inShape) {
                inShape = false;
                inTextbox = false;
                // Notes are listed from the comments part, which holds their text.
                if ((shape.hasTextbox || !shape.objectType.empty()) && !iequals(shape.objectType, "Note")) {
                    shape.entry.hasTextFrame = shape.hasTextbox;
                    out.push_back(std::move(shape.entry));
                }
            }
        } else if (!inShape) {
            continue;
        } else if (iequals(name, "textbox")) {
            inTextbox = !closing && !selfClosing;
            if (!closing) shape.hasTextbox = true;
        } else if (inTextbox && (iequals(name, "br") || ((iequals(name, "div") || iequals(name, "p")) && closing))) {
            // Adds at most one break in a row and none at the start, so "a<br></div>" yields a
            // single line break after "a".
            if (!shape.entry.text.empty() && shape.entry.text.back() != '\n') shape.entry.text += '\n';
        } else if (iequals(name, "ClientData") && !closing) {
            shape.objectType = attribute(tag, "ObjectType");
        } else if (iequals(name, "Anchor")) {
            inAnchor = !closing && !selfClosing;
            if (closing) {
                // "LeftColumn, LeftOffset, TopRow, TopOffset, RightColumn, RightOffset, BottomRow, BottomOffset"
                std::uint32_t v[8] = {};
                std::size_t k = 0, p = 0;
                while (k < 8 && p < anchor.size()) {
                    while (p < anchor.size() && (anchor[p] < '0' || anchor[p] > '9')) ++p;
                    const auto [q, ec] = std::from_chars(anchor.data() + p, anchor.data() + anchor.size(), v[k]);
                    // Running out of digits or a number too large for 32 bits ends the loop with k
                    // below 8, and the anchor is then ignored.
                    if (ec != std::errc()) break;
                    p = static_cast<std::size_t>(q - anchor.data());
                    ++k;
                }
                // "1, 15, 2, 10, 3, 31, 6, 5" puts 3 in v[4] and 6 in v[6], giving right column 4
                // and bottom row 7.
                if (k == 8) {
                    shape.entry.rightColumn = v[4] + 1;
                    shape.entry.bottomRow = v[6] + 1;
                }
                anchor.clear();
            }
        }
    }
    // Trailing line breaks come from the closing block tags, not from the text.
    for (std::size_t k = first; k < out.size(); ++k)
        for (auto& s = out[k]; !s.text.empty() && s.text.back() == '\n';) s.text.pop_back();
}

}  // namespace veskaro::automation::package
