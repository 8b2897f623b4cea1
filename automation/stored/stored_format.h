#pragma once
// The bytes a stored workbook is kept as: its outline, its detail and each chunk of
// cells apart, so a search reads only what it needs. Numbers are LEB128 varints,
// texts a length and their bytes. Decoding checks every count against the bytes
// left before it allocates, and fails (nullopt) on anything but a whole, well-formed
// value: a store is a file on disk like any other, and may be damaged.
#include <optional>
#include <string>
#include <string_view>

#include "automation/stored/stored_book.h"

namespace veskaro::automation::stored {

std::string EncodeOutline(const BookOutline& outline);
std::optional<BookOutline> DecodeOutline(std::string_view bytes);

std::string EncodeDetail(const BookDetail& detail);
std::optional<BookDetail> DecodeDetail(std::string_view bytes);

std::string EncodeChunk(const CellChunk& chunk);
std::optional<CellChunk> DecodeChunk(std::string_view bytes);
// The same checks as DecodeChunk; the texts are left in the bytes until asked for.
std::optional<ChunkView> DecodeChunkView(std::string bytes);

}  // namespace veskaro::automation::stored
