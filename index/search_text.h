#pragma once
// The text the index's trigrams are made of, and the pieces a keyword is looked up
// by. A chunk's text holds each distinct cell text lower-cased, and again folded as
// the cell test folds it when that differs; a sheet's shape text holds each shape's
// text lower-cased, as the shape test compares it. Every text ends with a line
// break, and the whole with one more, so that every character of a text begins a
// trigram: a keyword of one or two characters is found among the trigrams that
// begin with it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/stored/stored_book.h"
#include "rules/cell_pattern.h"

namespace veskaro::index {

// The search text of a packed chunk; nullopt when its bytes do not decode.
std::optional<std::string> ChunkSearchText(std::string_view packed, rules::CellFolder& cells,
                                           const rules::CaseFolder& folder);
// The same made from a chunk as it was recorded.
std::string ChunkSearchText(const automation::stored::CellChunk& chunk, rules::CellFolder& cells,
                            const rules::CaseFolder& folder);
// Empty when no shape of the sheet has text.
std::string ShapeSearchText(const automation::stored::BookDetail& detail, std::size_t sheet,
                            const rules::CaseFolder& folder);

// What a keyword is looked up by: the pieces a cell that it hits holds, each (none:
// any cell with text may), and the text a shape that it hits holds.
struct KeywordPieces {
    std::vector<std::string> cell;
    bool anyCell = false;  // wildcards alone: every cell with text
    std::string shape;     // empty: no shape can hold it
};
KeywordPieces PiecesOf(const std::string& keyword, const rules::CaseFolder& folder);

// The number of code points of UTF-8 text.
std::size_t CodePoints(std::string_view text);

}  // namespace veskaro::index
