#pragma once
// Where a part's XML comes from: a member of the package, or text in memory (tests
// and fuzzing reach every part reader without building a zip).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "automation/xml/sax_parser.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::package {

class PartSource {
public:
    static PartSource inPackage(const zip::ZipArchive& archive, const zip::Entry& entry) {
        PartSource s;
        s.archive_ = &archive;
        s.entry_ = &entry;
        s.name_ = entry.name;
        return s;
    }
    static PartSource inMemory(std::string_view name, std::string_view text) {
        PartSource s;
        s.name_ = name;
        s.text_ = text;
        return s;
    }

    // Text in memory handed over in pieces of `piece` bytes, as a streamed member
    // would be (tests and fuzzing reach every split of a token this way).
    static PartSource inPieces(std::string_view name, std::string_view text, std::size_t piece) {
        PartSource s = inMemory(name, text);
        s.piece_ = piece == 0 ? 1 : piece;
        return s;
    }

    std::string_view name() const { return name_; }
    // The part's size as its package declares it (inflated), or the text's.
    std::uint64_t size() const { return entry_ ? entry_->size : text_.size(); }

    Result<void> parse(xml::SaxParser& parser, std::uint64_t maxBytes, xml::SaxHandler& handler) const {
        if (archive_) {
            const auto source = [&](const xml::ByteSink& sink) { return archive_->read(*entry_, maxBytes, sink); };
            return parser.parse(name_, source, handler);
        }
        if (text_.size() > maxBytes)
            return readError(std::string(name_), 0, "a part of at most " + std::to_string(maxBytes) + " bytes");
        return parser.parseString(text_, handler, name_);
    }

    // The part's bytes in order, in one or more pieces (see ZipArchive::read).
    Result<void> read(std::uint64_t maxBytes, const xml::ByteSink& sink) const {
        if (archive_) return archive_->read(*entry_, maxBytes, sink);
        if (text_.size() > maxBytes)
            return readError(std::string(name_), 0, "a part of at most " + std::to_string(maxBytes) + " bytes");
        if (piece_ == 0) {
            sink(text_);
            return {};
        }
        for (std::size_t at = 0; at < text_.size(); at += piece_)
            if (!sink(text_.substr(at, piece_))) break;
        return {};
    }

private:
    const zip::ZipArchive* archive_ = nullptr;
    const zip::Entry* entry_ = nullptr;
    std::string_view name_;
    std::string_view text_;
    std::size_t piece_ = 0;  // 0: all at once
};

}  // namespace veskaro::automation::package
