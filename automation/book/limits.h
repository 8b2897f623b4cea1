#pragma once
// What a workbook may hold before the readers stop: every format reads under the
// same bounds, so a hostile file costs the same whatever its format.
#include <cstddef>
#include <cstdint>

namespace veskaro::automation {

// A workbook lists at most this many sheets: far past what any writer allows, and
// it keeps a hostile sheet list from filling memory.
inline constexpr std::size_t kMaxSheets = 65'536;
// The shared-string table's entries. Each costs its index (4 bytes) however empty.
inline constexpr std::size_t kMaxSharedStrings = 8'000'000;
// Decoded text a workbook's shared-string table may hold, its index included. Real
// tables stay far below it (a million distinct strings of twenty characters are
// about 24 MiB), while a small part can decode into a gigabyte (10,666 strings of
// 32,767 CJK characters compress to 4.5 MB and are 1 GiB of UTF-8). Past it the
// table keeps what it read and the workbook is reported searched in part.
inline constexpr std::uint64_t kMaxDecodedText = 64ull << 20;
// Decoded text of all workbooks examined at once: two workbooks' worth, so a search
// examining many at once stays within a fixed amount (see TextPool).
inline constexpr std::uint64_t kMaxDecodedTextInFlight = 2 * kMaxDecodedText;
// Longer texts are cut: a cell holds at most 32,767 characters, and this keeps one
// hostile text node from holding memory.
inline constexpr std::size_t kMaxTextBytes = 4u << 20;
// Shapes (or notes) of one part or drawing.
inline constexpr std::size_t kMaxShapes = 100'000;

// Package parts: the small ones are read whole (rels, workbook, drawings, comments),
// the large ones stream (sheets and shared strings).
inline constexpr std::uint64_t kMaxSmallPart = 64u << 20;
inline constexpr std::uint64_t kMaxLargePart = 2048ull << 20;
// Relationships of one part.
inline constexpr std::size_t kMaxRelationships = 100'000;
// A tag, comment or CDATA section split across two reads of a streamed part is held
// until it is complete. Real ones are a few dozen bytes; one longer than a cell's
// longest text is hostile and must not be held without bound.
inline constexpr std::size_t kMaxPendingToken = 4u << 20;
// The header can give a payload up to 2^28 - 1 bytes. A record the reader decodes is
// held whole when it spans two reads of a streamed part; the longest real one (a cell
// of 32,767 characters with its formula, or a note with its rich-text runs) stays far
// below this, so a decoded record claiming more is damage and is not held.
inline constexpr std::uint32_t kMaxHeldRecord = 16u << 20;

// A legacy workbook stream copied whole out of its compound file (the fuzz seeds are):
// BIFF8 sheets stop at 65,536 rows by 256 columns and real writers' streams stay far
// below this. The reader itself needs no such bound: it reads a large stream through
// the file's sectors a window at a time.
inline constexpr std::size_t kMaxWorkbookStream = 512u << 20;
// Drawing containers nest no deeper than this (each group takes two levels): real
// drawings stay within a few, and the bound keeps a hostile chain of containers from
// growing the walk's stack.
inline constexpr std::size_t kMaxDrawingDepth = 128;

// Workbooks up to this size are read whole, in one call, so that libzip then finds
// every member without a system call of its own; larger ones stream, which keeps the
// memory of a search bounded by this much per workbook being examined.
inline constexpr std::uint64_t kMaxReadWhole = 16ull << 20;

}  // namespace veskaro::automation
