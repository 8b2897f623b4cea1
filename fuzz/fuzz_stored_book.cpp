// A stored workbook is read back from a file on disk that may be damaged: any bytes
// are an outline, a detail and a chunk. Whatever decodes must read as a workbook
// without a fault, and encode back to bytes that decode to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "automation/stored/stored_format.h"
#include "index/packed_blob.h"

namespace {

using namespace veskaro::automation;
using namespace veskaro::automation::stored;

class Counter final : public CellVisitor {
public:
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    bool text(std::uint32_t, std::uint32_t, std::string_view t) override {
        bytes += t.size();
        return true;
    }
    std::size_t bytes = 0;
};

// Three parts, each after a two-byte length.
std::string_view take(std::string_view& in) {
    if (in.size() < 2) return {};
    const std::size_t n = static_cast<unsigned char>(in[0]) | static_cast<std::size_t>(static_cast<unsigned char>(in[1])) << 8;
    in.remove_prefix(2);
    const std::string_view part = in.substr(0, n);
    in.remove_prefix(part.size());
    return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view in(reinterpret_cast<const char*>(data), size);
    (void)veskaro::index::Unpack(in);
    const std::string_view outlineBytes = take(in), detailBytes = take(in), chunkBytes = in;
    auto outline = DecodeOutline(outlineBytes);
    auto detail = DecodeDetail(detailBytes);
    auto chunk = DecodeChunk(chunkBytes);
    if (outline && !DecodeOutline(EncodeOutline(*outline))) std::abort();
    if (detail && !DecodeDetail(EncodeDetail(*detail))) std::abort();
    if (chunk && EncodeChunk(*DecodeChunk(EncodeChunk(*chunk))) != EncodeChunk(*chunk)) std::abort();
    // The view a search reads checks the same bytes the same way, and gives the same texts.
    auto view = DecodeChunkView(std::string(chunkBytes));
    if (view.has_value() != chunk.has_value()) std::abort();
    std::string made;
    if (chunk)
        for (std::uint32_t i = 0; i < chunk->texts.size(); ++i)
            if (view->text(i, made) != chunk->texts[i]) std::abort();
    if (!outline || !detail) return 0;
    ChunkSet chunks;
    chunks.chunks.resize(outline->chunkCount);
    if (view && !chunks.chunks.empty()) chunks.chunks[0] = std::move(*view);
    StoredBook book(std::make_shared<const BookOutline>(*outline), std::make_shared<const BookDetail>(*detail),
                    std::make_shared<const ChunkSet>(std::move(chunks)));
    Counter counter;
    (void)book.sharedStrings();
    for (std::size_t i = 0; i < book.sheets().size() + 1; ++i) {
        (void)book.scanCells(i, counter);
        (void)book.cellSource(i);
        for (const auto& group : book.shapes(i).groups) counter.bytes += group->shapes.size();
    }
    return 0;
}
