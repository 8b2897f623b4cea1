#pragma once
// A workbook as the search read it once from its file, kept so that a later search
// reads the same through the same reader interface without the file: the sheet
// list, each sheet's cells in scan order (shared strings looked up), each sheet's
// shapes, and every failure and damage with the step that met it. The cells of a
// part are kept in chunks of about kChunkText of text, so a search can take only
// the chunks that may hold its keywords.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/reader_opening.h"
#include "automation/open/file_stamp.h"
#include "automation/open/open_book.h"

namespace veskaro::automation::stored {

// A chunk of cells ends once its distinct texts reach this many bytes: small enough
// that a keyword's chunks are a small part of a large sheet, large enough that the
// index holds few rows per workbook. Against 16 KiB, the bench corpus's index is a
// sixth smaller (a trigram found in every chunk is listed half as often) and a
// repeat search no slower.
inline constexpr std::size_t kChunkText = 32 * 1024;

// The reader's calls, for saying which one met a damage.
enum class Step : std::uint8_t { Open = 0, SharedStrings = 1, Cells = 2, Shapes = 3 };

struct StepDamage {
    Step step = Step::Open;
    std::uint32_t index = 0;  // the cell source (Cells) or the sheet (Shapes)
    ReadError error;
    // Cells: how many of the part's cells the scan had given when it met the damage.
    // A scan stopped before then never meets it.
    std::uint64_t position = 0;
};

struct StoredCell {
    std::uint32_t row = 0, column = 0;
    std::uint32_t text = 0;  // into the chunk's texts
};

// Cells of one part, in the order the scan gave them; each distinct text once.
struct CellChunk {
    std::vector<std::string> texts;
    std::vector<StoredCell> cells;
};

// The cells one part gave a whole scan.
struct SourceScan {
    std::uint32_t firstChunk = 0, chunks = 0;
    std::optional<ReadError> end;  // the scan stopped on this failure
};

// What every later search needs to know of a workbook before reading any of it.
struct BookOutline {
    OpenProblem problem = OpenProblem::None;  // the file would not open: why
    ReadError openError;
    std::vector<SheetEntry> sheets;
    std::vector<std::uint32_t> cellSource;  // per sheet: the source of its cells
    std::vector<SourceScan> sources;
    std::uint32_t chunkCount = 0;
    // Read to the end without a failure or damage anywhere, within every limit a
    // search applies: leaving out chunks that hold no keyword changes nothing but
    // the cost. Any other workbook is read in full, as its file would be.
    bool plain = false;

    bool opens() const { return problem == OpenProblem::None; }
};

struct SheetShapesRecord {
    std::vector<std::uint32_t> groups;  // into BookDetail::groups
    std::vector<ReadError> unreadable;
};

// The rest of what the reader gave besides the cells.
struct BookDetail {
    std::optional<ReadError> sharedError;  // the shared strings could not be read
    std::vector<StepDamage> damage;        // in the order the reader noted them
    std::vector<ShapeGroup> groups;
    std::vector<SheetShapesRecord> sheetShapes;  // per sheet
};

struct BookRecord {
    BookOutline outline;
    BookDetail detail;
    std::vector<CellChunk> chunks;
};

// A chunk as a search reads it back: its bytes checked whole once, a text made only
// for the cells a scan reaches (a search mostly stops at its first hits).
// stored_format.h makes one from a chunk's bytes.
class ChunkView {
public:
    const std::vector<StoredCell>& cells() const { return cells_; }
    std::size_t textCount() const { return textAt_.size(); }
    // The text, made in `buffer` when it is not kept as it reads.
    std::string_view text(std::uint32_t index, std::string& buffer) const;

private:
    friend std::optional<ChunkView> DecodeChunkView(std::string bytes);
    std::string bytes_;
    std::vector<std::uint32_t> textAt_;  // where each text's head is in bytes_
    std::vector<StoredCell> cells_;
};

// Chunks a stored reader is given: by number, or none (the part then has no cells).
struct ChunkSet {
    std::vector<std::optional<ChunkView>> chunks;  // outline.chunkCount entries
};

// Reads a stored workbook as its file's reader read it. The chunks left out read as
// no cells at all; the outline's failures and the detail's damage come back at the
// same calls as they did from the file.
class StoredBook final : public BookReader {
public:
    StoredBook(std::shared_ptr<const BookOutline> outline, std::shared_ptr<const BookDetail> detail,
               std::shared_ptr<const ChunkSet> chunks);

    const std::vector<SheetEntry>& sheets() const override { return outline_->sheets; }
    Result<const SharedStrings*> sharedStrings() override;
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override;
    std::size_t cellSource(std::size_t sheet) const override;
    SheetShapes shapes(std::size_t sheet) override;

private:
    void noteStep(Step step, std::uint32_t index, std::uint64_t upTo = UINT64_MAX);

    std::shared_ptr<const BookOutline> outline_;
    std::shared_ptr<const BookDetail> detail_;
    std::shared_ptr<const ChunkSet> chunks_;
    std::vector<SharedShapeGroup> groups_;
    SharedStrings noStrings_;
};

// Opens the one stored workbook in place of its file, for the probe and the open.
class StoredSource final : public BookSource {
public:
    // The chunks are decoded when the workbook is first opened, on the thread that
    // examines it; nullopt when they cannot be, and the file itself is opened then.
    using ChunkLoader = std::function<std::optional<ChunkSet>()>;
    // `stamp`: the file's, when the caller has just looked at it.
    StoredSource(std::shared_ptr<const BookOutline> outline, std::shared_ptr<const BookDetail> detail,
                 ChunkLoader chunks, std::optional<FileStamp> stamp = std::nullopt);
    OpenedBook open(const std::string& path, const OpenOptions& options) override;

private:
    std::shared_ptr<const BookOutline> outline_;
    std::shared_ptr<const BookDetail> detail_;
    ChunkLoader loader_;
    std::optional<FileStamp> stamp_;
    std::shared_ptr<const ChunkSet> loaded_;
    bool fromFile_ = false;
};

}  // namespace veskaro::automation::stored
