#pragma once
// A small XML tokenizer for the parts read on the search's hot path (sheet cells,
// shared strings). It hands the same events as SaxParser (local names, attributes by
// local name, character data with references decoded and line ends normalised) to a
// handler that is a template parameter, so nothing is allocated or dispatched per
// element. It is not a validating parser: it checks what a damaged part typically
// gets wrong (tag nesting, references, encoding, stray text) and refuses a document
// type declaration as SaxParser does. Only UTF-8 input: callers hand anything else
// to SaxParser.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/utf.h"

namespace veskaro::automation::xml {

// Local part of a qualified name ("x:c" -> "c").
inline std::string_view scanLocalName(std::string_view qname) {
    const auto colon = qname.rfind(':');
    return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Byte classes for the scanner's inner loops: one load and a test per byte.
namespace scan_class {
inline constexpr std::uint8_t kSpace = 1;
inline constexpr std::uint8_t kTextStop = 2;    // ends plain character data
inline constexpr std::uint8_t kValueOdd = 4;    // an attribute value needing a closer look
inline constexpr std::uint8_t kAttrStop = 8;    // ends an attribute name
inline constexpr std::uint8_t kElementStop = 16;  // ends or spoils an element name
inline constexpr std::array<std::uint8_t, 256> kTable = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        std::uint8_t v = 0;
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (space) v |= kSpace | kAttrStop | kElementStop;
        // '\r' needs normalising; other controls are refused; non-ASCII needs UTF-8 checks.
        if (c == '<' || c == '&' || c == '\r' || (c < 0x20 && c != '\t' && c != '\n') || c >= 0x80) v |= kTextStop;
        if (c < 0x20 || c >= 0x80 || c == '&' || c == '<') v |= kValueOdd;
        if (c == '=' || c == '>' || c == '/' || c == '<') v |= kAttrStop;
        if (c == '>' || c == '/' || c == '<' || c == '=' || c == '"' || c == '\'' || c == '&') v |= kElementStop;
        t[static_cast<std::size_t>(c)] = v;
    }
    return t;
}();
inline bool is(char c, std::uint8_t cls) { return (kTable[static_cast<unsigned char>(c)] & cls) != 0; }
}  // namespace scan_class

class ScanAttributes {
public:
    // The value of the first attribute whose local name is `name`, references decoded.
    std::string_view get(std::string_view name) const {
        if (items_) {
            for (const Item& a : *items_)
                if (scanLocalName(a.name) == name) return value(a);
            return {};
        }
        std::string_view value;
        find(name, value);
        return value;
    }
    bool has(std::string_view name) const {
        if (items_) {
            for (const Item& a : *items_)
                if (scanLocalName(a.name) == name) return true;
            return false;
        }
        std::string_view value;
        return find(name, value);
    }

private:
    friend class XmlScanner;
    // Most tags hold only plain values: the scanner checks their syntax and leaves
    // them as written, and a lookup reads the raw text again. Handlers ask for one or
    // two attributes of a few elements, so nothing is built for the rest.
    bool find(std::string_view name, std::string_view& value) const {
        using namespace scan_class;
        const char* p = raw_.data();
        const char* const end = p + raw_.size();
        for (;;) {
            while (p < end && is(*p, kSpace)) ++p;
            if (p >= end) return false;
            const char* n = p;
            while (!is(*p, kAttrStop)) ++p;
            const std::string_view qname(n, static_cast<std::size_t>(p - n));
            while (*p != '"' && *p != '\'') ++p;  // past white space and '='
            const char quote = *p++;
            const char* close = p;
            while (*close != quote) ++close;
            if (scanLocalName(qname) == name) {
                value = std::string_view(p, static_cast<std::size_t>(close - p));
                return true;
            }
            p = close + 1;
        }
    }
    struct Item {
        std::string_view name;
        std::string_view raw;       // as written, when nothing needed decoding
        std::size_t decodedAt = 0;  // else where the decoded value sits in the arena
        std::size_t decodedSize = 0;
        bool decoded = false;
    };
    std::string_view value(const Item& a) const {
        return a.decoded ? std::string_view(*arena_).substr(a.decodedAt, a.decodedSize) : a.raw;
    }
    const std::vector<Item>* items_ = nullptr;  // when some value needed decoding
    const std::string* arena_ = nullptr;
    std::string_view raw_;  // else the attributes as written, syntax checked
};

class XmlScanner {
public:
    // Nesting far beyond any real part is refused: each level holds 8 bytes, and a
    // part of nothing but opening tags must not grow the stack without end.
    static constexpr std::size_t kMaxDepth = 1u << 20;

    enum class Status { NeedMore, Stopped, Done, Failed };
    struct Step {
        Status status = Status::NeedMore;
        std::size_t consumed = 0;  // bytes of the input taken; the rest must be offered again
    };

    // Starts a new document.
    void reset() {
        stack_.clear();
        phase_ = Phase::Start;
        base_ = 0;
        errorOffset_ = 0;
        error_.clear();
    }

    // Parses the whole tokens of `in`, which follows the bytes consumed before. With
    // `last` the document ends with `in`. A handler's stopRequested ends the scan
    // right after the event that set it.
    template <class Handler>
    Step feed(std::string_view in, bool last, Handler& handler);

    // Bytes of the document consumed so far.
    std::uint64_t offset() const { return base_; }
    // After Failed: what was expected and where (byte offset in the document).
    const std::string& error() const { return error_; }
    std::uint64_t errorOffset() const { return errorOffset_; }
    // After Failed: the document has a type declaration (refused, not malformed).
    bool refusedDoctype() const { return doctype_; }

private:
    enum class Phase { Start, Prolog, Root, Epilog };

    bool fail(const char* at, const char* what) {
        errorOffset_ = base_ + static_cast<std::uint64_t>(at - begin_);
        error_ = what;
        return false;
    }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static std::uint64_t nameHash(std::string_view name) {
        std::uint64_t h = 1469598103934665603ull ^ name.size();
        for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }

    static bool isXmlChar(std::uint32_t cp) {
        return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
               (cp >= 0x10000 && cp <= 0x10FFFF);
    }

    // Decodes the reference at `p` ('&') up to `end` into `out`; returns the byte after
    // its ';', or nullptr after fail().
    const char* reference(const char* p, const char* end, std::string& out) {
        const char* semi = static_cast<const char*>(std::memchr(p, ';', static_cast<std::size_t>(end - p)));
        // The longest well-formed reference is "&#x10FFFF;" or "&#1114111;" (10 bytes);
        // leading zeros are allowed but real writers never pad.
        if (!semi || semi - p > 32) return fail(p, "a terminated entity or character reference"), nullptr;
        const std::string_view name(p + 1, static_cast<std::size_t>(semi - p - 1));
        if (!name.empty() && name[0] == '#') {
            std::uint32_t cp = 0;
            const bool hex = name.size() > 1 && name[1] == 'x';
            std::size_t i = hex ? 2 : 1;
            if (i == name.size()) return fail(p, "digits in a character reference"), nullptr;
            for (; i < name.size(); ++i) {
                const char c = name[i];
                std::uint32_t d;
                if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
                else if (hex && c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
                else return fail(p, "digits in a character reference"), nullptr;
                cp = cp * (hex ? 16 : 10) + d;
                if (cp > 0x10FFFF) return fail(p, "a reference to a valid character number"), nullptr;
            }
            if (!isXmlChar(cp)) return fail(p, "a reference to a valid character number"), nullptr;
            text::AppendUtf8(out, static_cast<char32_t>(cp));
        } else if (name == "lt") {
            out += '<';
        } else if (name == "gt") {
            out += '>';
        } else if (name == "amp") {
            out += '&';
        } else if (name == "apos") {
            out += '\'';
        } else if (name == "quot") {
            out += '"';
        } else {
            return fail(p, "a defined entity (only the five predefined ones exist without a DTD)"), nullptr;
        }
        return semi + 1;
    }

    // Checks that [p, end) is UTF-8 holding only XML characters.
    bool checkText(const char* p, const char* end) {
        while (p < end) {
            // Eight ASCII bytes at a time, the common case.
            if (end - p >= 8) {
                std::uint64_t w;
                std::memcpy(&w, p, 8);
                const std::uint64_t low = (w - 0x2020202020202020ull) & ~w;  // a byte below 0x20
                if (((w | low) & 0x8080808080808080ull) == 0) {
                    p += 8;
                    continue;
                }
            }
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return fail(p, "XML characters only");
                ++p;
                continue;
            }
            int n;
            std::uint32_t cp;
            if (c >= 0xC2 && c <= 0xDF) n = 1, cp = c & 0x1F;
            else if (c >= 0xE0 && c <= 0xEF) n = 2, cp = c & 0x0F;
            else if (c >= 0xF0 && c <= 0xF4) n = 3, cp = c & 0x07;
            else return fail(p, "UTF-8 text");
            if (end - p <= n) return fail(p, "UTF-8 text");
            for (int k = 1; k <= n; ++k) {
                const auto t = static_cast<unsigned char>(p[k]);
                if ((t & 0xC0) != 0x80) return fail(p, "UTF-8 text");
                cp = (cp << 6) | (t & 0x3F);
            }
            if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || !isXmlChar(cp))
                return fail(p, "UTF-8 text");
            p += n + 1;
        }
        return true;
    }

    // Text of [p, end): references decoded, line ends made "\n". The result is a view
    // of the input when nothing needed changing, else of text_.
    bool decodeText(const char* p, const char* end, bool references, std::string_view& out) {
        const char* q = p;
        while (q < end && *q != '\r' && !(references && *q == '&')) ++q;
        if (q == end) {
            out = std::string_view(p, static_cast<std::size_t>(end - p));
            return true;
        }
        text_.assign(p, q);
        while (q < end) {
            const char c = *q;
            if (c == '\r') {
                text_ += '\n';
                q += (q + 1 < end && q[1] == '\n') ? 2 : 1;
            } else if (c == '&' && references) {
                q = reference(q, end, text_);
                if (!q) return false;
            } else {
                text_ += c;
                ++q;
            }
        }
        out = text_;
        return true;
    }

    // An attribute value as SaxParser gives it: references decoded, each literal
    // white-space character (a "\r\n" pair counting as one) a space.
    bool decodeAttribute(const char* p, const char* end) {
        while (p < end) {
            const char c = *p;
            if (c == '&') {
                p = reference(p, end, arena_);
                if (!p) return false;
            } else if (c == '<') {
                return fail(p, "no '<' in an attribute value");
            } else if (c == '\r' || c == '\n' || c == '\t') {
                arena_ += ' ';
                p += (c == '\r' && p + 1 < end && p[1] == '\n') ? 2 : 1;
            } else {
                arena_ += c;
                ++p;
            }
        }
        return true;
    }

    enum class Attrs { Plain, Decoded, NeedMore, Failed };

    // Checks the attributes from `p` to the tag's end the way attributeItems does,
    // keeping nothing while every value is plain printable ASCII; at the first value
    // that is not, the tag is read again by attributeItems. Sets `tagEnd` to the
    // byte after '>', `empty` for "/>" and `rawEnd` to the end of the last value.
    Attrs attributes(const char* p, const char* end, const char*& tagEnd, bool& empty, const char*& rawEnd) {
        using namespace scan_class;
        const char* const start = p;
        rawEnd = p;
        for (;;) {
            const char* ws = p;
            while (p < end && is(*p, kSpace)) ++p;
            if (p == end) return Attrs::NeedMore;
            if (*p == '>') {
                tagEnd = p + 1;
                empty = false;
                return Attrs::Plain;
            }
            if (*p == '/') {
                if (p + 1 == end) return Attrs::NeedMore;
                if (p[1] != '>') return fail(p, "'>' after '/' in a tag"), Attrs::Failed;
                tagEnd = p + 2;
                empty = true;
                return Attrs::Plain;
            }
            if (ws == p) return fail(p, "white space between attributes"), Attrs::Failed;
            const char* name = p;
            while (p < end && !is(*p, kAttrStop)) ++p;
            if (p == end) return Attrs::NeedMore;
            const bool unnamed = p == name;
            while (p < end && is(*p, kSpace)) ++p;
            if (p == end) return Attrs::NeedMore;
            if (*p != '=' || unnamed) return fail(p, "an attribute name and '='"), Attrs::Failed;
            ++p;
            while (p < end && is(*p, kSpace)) ++p;
            if (p == end) return Attrs::NeedMore;
            const char quote = *p;
            if (quote != '"' && quote != '\'') return fail(p, "a quoted attribute value"), Attrs::Failed;
            ++p;
            while (p < end && *p != quote) {
                if (is(*p, kValueOdd)) return decodedAttributes(start, end, tagEnd, empty);
                ++p;
            }
            if (p == end) return Attrs::NeedMore;
            rawEnd = ++p;
        }
    }

    Attrs decodedAttributes(const char* p, const char* end, const char*& tagEnd, bool& empty) {
        if (attributeItems(p, end, tagEnd, empty)) return Attrs::Decoded;
        return error_.empty() ? Attrs::NeedMore : Attrs::Failed;
    }

    // Reads the attributes from `p` to the tag's end, decoding their values; sets
    // `tagEnd` to the byte after '>' and `empty` for "/>". Returns false at the end of
    // the input (need more) or after fail() (then error_ is set).
    bool attributeItems(const char* p, const char* end, const char*& tagEnd, bool& empty) {
        attrs_.clear();
        arena_.clear();
        for (;;) {
            const char* ws = p;
            while (p < end && isSpace(*p)) ++p;
            if (p == end) return false;
            if (*p == '>') {
                tagEnd = p + 1;
                empty = false;
                return true;
            }
            if (*p == '/') {
                if (p + 1 == end) return false;
                if (p[1] != '>') return fail(p, "'>' after '/' in a tag");
                tagEnd = p + 2;
                empty = true;
                return true;
            }
            if (ws == p) return fail(p, "white space between attributes");
            const char* name = p;
            while (p < end && *p != '=' && !isSpace(*p) && *p != '>' && *p != '/' && *p != '<') ++p;
            if (p == end) return false;
            const std::string_view attrName(name, static_cast<std::size_t>(p - name));
            while (p < end && isSpace(*p)) ++p;
            if (p == end) return false;
            if (*p != '=' || attrName.empty()) return fail(p, "an attribute name and '='");
            ++p;
            while (p < end && isSpace(*p)) ++p;
            if (p == end) return false;
            const char quote = *p;
            if (quote != '"' && quote != '\'') return fail(p, "a quoted attribute value");
            const char* value = ++p;
            // Values are short and nearly always printable ASCII: find the quote and
            // whether anything needs a closer look in one pass.
            bool plain = true;
            while (p < end && *p != quote) {
                const auto c = static_cast<unsigned char>(*p);
                if (c < 0x20 || c >= 0x80 || c == '&' || c == '<') plain = false;
                ++p;
            }
            if (p == end) return false;
            const char* close = p;
            ScanAttributes::Item item;
            item.name = attrName;
            item.raw = std::string_view(value, static_cast<std::size_t>(close - value));
            if (!plain) {
                if (!checkText(value, close)) return false;
                for (const char c : item.raw)
                    if (c == '&' || c == '<' || c == '\r' || c == '\n' || c == '\t') item.decoded = true;
                if (item.decoded) {
                    item.decodedAt = arena_.size();
                    if (!decodeAttribute(value, close)) return false;
                    item.decodedSize = arena_.size() - item.decodedAt;
                }
            }
            attrs_.push_back(item);
            p = close + 1;
        }
    }

    std::vector<std::uint64_t> stack_;
    std::vector<ScanAttributes::Item> attrs_;
    std::string arena_;  // decoded attribute values of the current tag
    std::string text_;   // decoded character data
    std::string error_;
    const char* begin_ = nullptr;  // start of the input being fed
    std::uint64_t base_ = 0;       // document offset of begin_
    std::uint64_t errorOffset_ = 0;
    Phase phase_ = Phase::Start;
    bool doctype_ = false;
};

template <class Handler>
XmlScanner::Step XmlScanner::feed(std::string_view in, bool last, Handler& handler) {
    begin_ = in.data();
    const char* p = in.data();
    const char* const end = p + in.size();
    Step step;
    auto done = [&](Status status) {
        step.status = status;
        step.consumed = static_cast<std::size_t>(p - in.data());
        base_ += step.consumed;
        return step;
    };
    auto failed = [&]() {
        step.status = Status::Failed;
        step.consumed = static_cast<std::size_t>(p - in.data());
        return step;
    };
    if (phase_ == Phase::Start) {
        if (in.size() < 3 && !last) return done(Status::NeedMore);
        if (in.size() >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
        phase_ = Phase::Prolog;
    }
    while (p < end) {
        if (*p != '<') {
            if (phase_ == Phase::Root) {
                // Cell values are short ASCII ending at the next tag: nothing to check,
                // decode or keep back.
                const char* q = p;
                while (q < end && !scan_class::is(*q, scan_class::kTextStop)) ++q;
                if (q < end && *q == '<') {
                    handler.characters(std::string_view(p, static_cast<std::size_t>(q - p)));
                    p = q;
                    if (handler.stopRequested) return done(Status::Stopped);
                    continue;
                }
            }
            const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
            const char* stop = lt ? lt : end;
            if (!lt && !last) {
                // Keep back what the next input may complete: a reference, a "\r\n"
                // pair, a UTF-8 sequence.
                const char* amp = stop;
                for (const char* k = stop; k > p && stop - k < 40;) {
                    --k;
                    if (*k == ';') break;
                    if (*k == '&') {
                        amp = k;
                        break;
                    }
                }
                stop = amp;
                if (stop > p && stop[-1] == '\r') --stop;
                const char* lead = stop;
                int tail = 0;
                while (lead > p && tail < 3 && (static_cast<unsigned char>(lead[-1]) & 0xC0) == 0x80) --lead, ++tail;
                if (lead > p) {
                    const auto c = static_cast<unsigned char>(lead[-1]);
                    const int wants = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
                    if (wants > tail) stop = lead - 1;
                }
                if (stop == p) return done(Status::NeedMore);
            }
            if (phase_ != Phase::Root) {
                for (const char* k = p; k < stop; ++k)
                    if (!isSpace(*k)) return fail(k, "markup, not text, outside the root element"), failed();
                p = stop;
                continue;
            }
            if (!checkText(p, stop)) return failed();
            std::string_view text;
            if (!decodeText(p, stop, true, text)) return failed();
            handler.characters(text);
            p = stop;
            if (handler.stopRequested) return done(Status::Stopped);
            continue;
        }
        const std::size_t left = static_cast<std::size_t>(end - p);
        if (left < 2) break;
        const char kind = p[1];
        if (kind == '/') {
            // End tags are a few bytes: a loop beats a call to memchr.
            const char* name = p + 2;
            const char* nameEnd = name;
            while (nameEnd < end && *nameEnd != '>' && !scan_class::is(*nameEnd, scan_class::kSpace)) ++nameEnd;
            const char* gt = nameEnd;
            while (gt < end && scan_class::is(*gt, scan_class::kSpace)) ++gt;
            if (gt == end) break;
            if (*gt != '>') return fail(gt, "'>' closing an end tag"), failed();
            const std::string_view qname(name, static_cast<std::size_t>(nameEnd - name));
            if (phase_ != Phase::Root || stack_.empty() || stack_.back() != nameHash(qname))
                return fail(p, "an end tag matching its start tag"), failed();
            stack_.pop_back();
            if (stack_.empty()) phase_ = Phase::Epilog;
            p = gt + 1;
            handler.endElement(scanLocalName(qname));
            if (handler.stopRequested) return done(Status::Stopped);
        } else if (kind == '?') {
            const char* q = p + 2;
            const char* close = nullptr;
            while (q + 1 < end) {
                q = static_cast<const char*>(std::memchr(q, '?', static_cast<std::size_t>(end - 1 - q)));
                if (!q) break;
                if (q[1] == '>') {
                    close = q;
                    break;
                }
                ++q;
            }
            if (!close) break;
            if (!checkText(p + 2, close)) return failed();
            p = close + 2;
        } else if (kind == '!') {
            if (left < 9) {
                if (!last) break;
            }
            const std::string_view rest(p, left);
            if (rest.starts_with("<!--")) {
                const auto close = rest.find("-->", 4);
                if (close == std::string_view::npos) break;
                if (rest.substr(4, close - 4).find("--") != std::string_view::npos || rest[close - 1] == '-')
                    return fail(p, "no \"--\" inside a comment"), failed();
                if (!checkText(p + 4, p + close)) return failed();
                p += close + 3;
            } else if (rest.starts_with("<![CDATA[")) {
                if (phase_ != Phase::Root) return fail(p, "a CDATA section inside the root element"), failed();
                const auto close = rest.find("]]>", 9);
                if (close == std::string_view::npos) break;
                if (!checkText(p + 9, p + close)) return failed();
                std::string_view text;
                decodeText(p + 9, p + close, false, text);
                p += close + 3;
                handler.characters(text);
                if (handler.stopRequested) return done(Status::Stopped);
            } else if (rest.starts_with("<!DOCTYPE")) {
                doctype_ = true;
                return fail(p, "XML without a document type declaration"), failed();
            } else {
                return fail(p, "a comment, a CDATA section or an element"), failed();
            }
        } else {
            const char* name = p + 1;
            const char* nameEnd = name;
            std::uint8_t seen = 0;  // classes of the name's bytes: only odd ones need checkText
            while (nameEnd < end) {
                const std::uint8_t k = scan_class::kTable[static_cast<unsigned char>(*nameEnd)];
                if (k & scan_class::kElementStop) break;
                seen |= k;
                ++nameEnd;
            }
            if (nameEnd == end) break;
            if (!scan_class::is(*nameEnd, scan_class::kSpace) && *nameEnd != '>' && *nameEnd != '/')
                return fail(nameEnd, "an element name"), failed();
            if (nameEnd == name) return fail(p, "an element name"), failed();
            const char* tagEnd = nullptr;
            const char* rawEnd = nullptr;
            bool empty = false;
            const Attrs read = attributes(nameEnd, end, tagEnd, empty, rawEnd);
            if (read == Attrs::Failed) return failed();
            if (read == Attrs::NeedMore) break;
            if (phase_ == Phase::Epilog) return fail(p, "nothing after the root element"), failed();
            if ((seen & scan_class::kValueOdd) && !checkText(name, nameEnd)) return failed();
            const std::string_view qname(name, static_cast<std::size_t>(nameEnd - name));
            const std::string_view local = scanLocalName(qname);
            ScanAttributes view;
            if (read == Attrs::Decoded) {
                view.items_ = &attrs_;
                view.arena_ = &arena_;
            } else {
                view.raw_ = std::string_view(nameEnd, static_cast<std::size_t>(rawEnd - nameEnd));
            }
            p = tagEnd;
            if (empty) {
                if (phase_ == Phase::Prolog) phase_ = Phase::Epilog;
                handler.startElement(local, view);
                // As with SaxParser, an empty element's end follows its start even
                // when the start asked to stop.
                handler.endElement(local);
            } else {
                if (stack_.size() >= kMaxDepth) return fail(name, "elements nested at most 1,048,576 deep"), failed();
                stack_.push_back(nameHash(qname));
                phase_ = Phase::Root;
                handler.startElement(local, view);
            }
            if (handler.stopRequested) return done(Status::Stopped);
        }
    }
    if (!last) return done(Status::NeedMore);
    if (p < end) return fail(p, "a complete tag before the end of the part"), failed();
    if (phase_ != Phase::Epilog) return fail(p, "the end of the root element before the end of the part"), failed();
    return done(Status::Done);
}

}  // namespace veskaro::automation::xml
