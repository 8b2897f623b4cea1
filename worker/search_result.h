#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/result_text.h"

namespace veskaro::worker {

// Where a keyword was found on a sheet, or that it matched the sheet's or the
// workbook's name.
enum class HitPlace { Cell, Shape, Note, SheetName, FileName };

struct HitLocation {
    std::string keyword;
    HitPlace in = HitPlace::Cell;
    // Cell: the cell's A1 address ("B5"). Shape: the cell under its bottom-right
    // corner. Note: the cell the note belongs to. Empty for the two name hits.
    std::string address;
    // Cell: the cell's text that holds the keyword (of a formula cell, the formula or
    // its value, whichever held it first), cut to kHitTextLimit code points (a whole
    // column of pasted text must not make every row a megabyte). Shape and note: the
    // shape's name ("TextBox 1", "Comment 3").
    std::string text;
};

// A found cell's text is cut to this many code points: enough to recognise it.
inline constexpr std::size_t kHitTextLimit = 200;

// One hit, as recorded in the order found: the list's texts, and the facts they
// were made from.
struct TsearchResult {
    std::string book;      // file name, extension included
    std::string sheet;     // the exact sheet name; empty for a file-name hit
    bool sheetHidden = false;  // hidden or very hidden: a viewer shows another sheet
    std::int32_t size = 0; // low 32 bits of the file size, signed
    std::string update;    // creation time, "yyyy/mm/dd hh:nn:ss", local time
    std::string path;      // folder with its trailing separator
    std::string hitwords;  // the hit-words label

    std::string fullPath;                        // the workbook as the walk named it
    std::uint64_t fileSize = 0;                  // the whole size; 0 when the file is gone
    std::optional<rules::CalendarTime> created;  // local time; none when the file is gone
    // Where each piece of the hit-words label was found, in the label's order: the
    // sheet-name or file-name keyword first, then every keyword that hit in the text,
    // in the order typed.
    std::vector<HitLocation> where;
};

// A result as a row of the list, column by column: book, sheet with one blank after
// it, the size right-aligned in 12 characters, created, folder, hit words. The list,
// its clipboard text and the command line all show this.
inline std::array<std::string, 6> RowTexts(const TsearchResult& r) {
    return {r.book, r.sheet + " ", rules::SizeText(r.size), r.update, r.path, r.hitwords};
}

}  // namespace veskaro::worker
