#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "rules/result_text.h"

namespace veskaro::worker {

// One hit, as recorded in the order found.
struct TsearchResult {
    std::string book;      // file name, extension included
    std::string sheet;     // empty for a file-name hit
    std::int32_t size = 0; // low 32 bits of the file size, signed
    std::string update;    // creation time, "yyyy/mm/dd hh:nn:ss", local time
    std::string path;      // folder with its trailing separator
    std::string hitwords;  // the hit-words label
};

// A result as a row of the list, column by column: book, sheet with one blank after
// it, the size right-aligned in 12 characters, created, folder, hit words. The list,
// its clipboard text and the command line all show this.
inline std::array<std::string, 6> RowTexts(const TsearchResult& r) {
    return {r.book, r.sheet + " ", rules::SizeText(r.size), r.update, r.path, r.hitwords};
}

}  // namespace veskaro::worker
