/*
 * Builds the texts that trigrams are taken from, and the pieces of a keyword to look up in them.
 * Both ChunkSearchText forms pass their cell texts through one helper, so a packed chunk and a
 * freshly recorded one are written alike. PiecesOf has to fold and lower a keyword as these texts
 * were made, or a lookup would miss them.
 */
#include "index/search_text.h"

#include "automation/stored/stored_format.h"
#include "index/packed_blob.h"

namespace veskaro::index {

namespace {

// One cell text as the search text holds it: lower-cased, and folded too when that
// differs.
void appendCellText(std::string_view text, std::string& out, std::string& lowered, rules::CellFolder& cells,
                    const rules::CaseFolder& folder) {
    folder.lowerInto(text, lowered);
    out += lowered;
    out += '\n';
    const std::string& folded = cells.fold(text);
    if (folded != lowered) {
        out += folded;
        out += '\n';
    }
}

}  // namespace

std::optional<std::string> ChunkSearchText(std::string_view packed, rules::CellFolder& cells,
                                           const rules::CaseFolder& folder) {
    auto bytes = Unpack(packed);
    const auto chunk = bytes ? automation::stored::DecodeChunkView(std::move(*bytes)) : std::nullopt;
    if (!chunk) return std::nullopt;
    std::string out, lowered, made;
    for (std::uint32_t i = 0; i < chunk->textCount(); ++i) appendCellText(chunk->text(i, made), out, lowered, cells, folder);
    // A lone text "Ab" gives "ab\n\n" when folding adds nothing, with the trigrams "ab\n" and
    // "b\n\n", so "b" alone is found too.
    out += '\n';
    return out;
}

std::string ChunkSearchText(const automation::stored::CellChunk& chunk, rules::CellFolder& cells,
                            const rules::CaseFolder& folder) {
    std::string out, lowered;
    for (const std::string& text : chunk.texts) appendCellText(text, out, lowered, cells, folder);
    out += '\n';
    return out;
}

std::string ShapeSearchText(const automation::stored::BookDetail& detail, std::size_t sheet,
                            const rules::CaseFolder& folder) {
    if (sheet >= detail.sheetShapes.size()) return {};
    std::string out, lowered;
    for (const std::uint32_t group : detail.sheetShapes[sheet].groups) {
        if (group >= detail.groups.size()) continue;
        for (const automation::ShapeEntry& shape : detail.groups[group].shapes) {
            if (!shape.hasTextFrame || shape.text.empty()) continue;
            folder.lowerInto(shape.text, lowered);
            out += lowered;
            out += '\n';
        }
    }
    // No texts leave this empty, where a chunk without texts still gives one line break.
    if (!out.empty()) out += '\n';
    return out;
}

KeywordPieces PiecesOf(const std::string& keyword, const rules::CaseFolder& folder) {
    KeywordPieces pieces;
    const rules::CellPattern pattern(rules::CellPattern::Fold(keyword, folder));
    // A pattern that can hit nothing leaves cell empty and anyCell false; wildcards alone leave
    // cell empty too, but set anyCell.
    if (!pattern.findsNothing()) {
        pieces.cell = pattern.literalParts();
        pieces.anyCell = pieces.cell.empty();
    }
    // No pattern is made here: wildcards stay in the text as plain characters.
    pieces.shape = folder.lower(keyword);
    return pieces;
}

std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) are passed over, so the two bytes of "é" count once.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace veskaro::index
