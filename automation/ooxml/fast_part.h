#pragma once
// Runs a part reader's handler over the part with xml::XmlScanner instead of
// SaxParser. Readers on the search's hot path use this; their handlers take the
// attributes as a template parameter so the same handler also runs on SaxParser,
// which reads what the scanner does not (parts in UTF-16).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "automation/book/limits.h"
#include "automation/package/part_source.h"
#include "automation/xml/sax_parser.h"
#include "automation/xml/xml_scanner.h"

namespace veskaro::automation::ooxml {

// Whether the bytes that open a part are UTF-16 (a byte-order mark or the NULs of
// "<?" in 16-bit units): SaxParser reads those; the scanner reads UTF-8 only.
inline bool opensWide(std::string_view head) {
    if (head.size() >= 2) {
        const auto a = static_cast<unsigned char>(head[0]), b = static_cast<unsigned char>(head[1]);
        if ((a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE)) return true;
    }
    return head.substr(0, 4).find('\0') != std::string_view::npos;
}

// Hands SaxParser's events to a handler written for the scanner.
template <class Handler>
class SaxAdapter : public xml::SaxHandler {
public:
    explicit SaxAdapter(Handler& handler) : handler_(handler) {}
    void startElement(std::string_view local, const xml::Attributes& attributes) override {
        handler_.startElement(local, attributes);
        stopRequested = handler_.stopRequested;
    }
    void endElement(std::string_view local) override {
        handler_.endElement(local);
        stopRequested = handler_.stopRequested;
    }
    void characters(std::string_view text) override {
        handler_.characters(text);
        stopRequested = handler_.stopRequested;
    }

private:
    Handler& handler_;
};

// Reads `part` into `handler`: with the scanner, or with `parser` for UTF-16 parts.
template <class Handler>
Result<void> scanPart(xml::SaxParser& parser, const package::PartSource& part, std::uint64_t maxBytes, Handler& handler) {
    using Status = xml::XmlScanner::Status;
    xml::XmlScanner scanner;
    std::string pending;
    Status outcome = Status::NeedMore;
    bool wide = false, first = true, tooLong = false;

    // A held token is scanned again only once it has doubled: rescanning a long one
    // for every small piece would cost its whole length each time, while doubling
    // keeps all the rescans together below twice its length. At the limit on a
    // token's length it is scanned once more, to tell a long token from one too long.
    std::size_t retryAt = 0;

    // Feeds `data`; false once the scan has ended (stopped, failed or done).
    auto feed = [&](std::string_view data, bool last) {
        const auto step = scanner.feed(data, last, handler);
        outcome = step.status;
        if (outcome != Status::NeedMore) return false;
        pending.assign(data.substr(step.consumed));
        retryAt = std::min(2 * pending.size(), kMaxPendingToken);
        return true;
    };
    auto status = part.read(maxBytes, [&](std::string_view chunk) {
        if (first) {
            first = false;
            if (opensWide(chunk)) {
                wide = true;
                return false;
            }
        }
        // Complete the held token from the front of this piece, taking more of it
        // until the token ends, so that the rest is scanned where it lies.
        while (!pending.empty() && !chunk.empty()) {
            const std::size_t held = pending.size();
            const std::size_t take = std::min(chunk.size(), std::max<std::size_t>(held, 4096));
            pending.append(chunk.substr(0, take));
            if (pending.size() < retryAt) {
                chunk.remove_prefix(take);
                continue;
            }
            const auto step = scanner.feed(pending, false, handler);
            outcome = step.status;
            if (outcome != Status::NeedMore) return false;
            if (step.consumed >= held) {
                chunk.remove_prefix(step.consumed - held);
                pending.clear();
                retryAt = 0;
            } else {
                pending.erase(0, step.consumed);
                chunk.remove_prefix(take);
                retryAt = std::min(2 * pending.size(), kMaxPendingToken);
                if (pending.size() > kMaxPendingToken) {
                    tooLong = true;
                    return false;
                }
            }
        }
        if (chunk.empty()) return true;
        if (!feed(chunk, false)) return false;
        if (pending.size() > kMaxPendingToken) {
            tooLong = true;
            return false;
        }
        return true;
    });
    if (wide) {
        SaxAdapter<Handler> adapter(handler);
        return part.parse(parser, maxBytes, adapter);
    }
    if (tooLong)
        return readError(std::string(part.name()), scanner.offset(),
                         "a tag or section of at most " + std::to_string(kMaxPendingToken) + " bytes");
    if (outcome == Status::NeedMore) {
        if (!status) return status;
        if (first) pending.clear();  // an empty part
        feed(pending, true);
    }
    if (outcome == Status::Failed) {
        if (scanner.refusedDoctype())
            return readError(std::string(part.name()), scanner.errorOffset(), "XML without a document type declaration");
        return readError(std::string(part.name()), scanner.errorOffset(), "well-formed XML (" + scanner.error() + ")");
    }
    return {};
}

}  // namespace veskaro::automation::ooxml
