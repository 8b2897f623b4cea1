#include "automation/stored/stored_book.h"

#include "automation/open/file_stamp.h"

namespace veskaro::automation::stored {

StoredBook::StoredBook(std::shared_ptr<const BookOutline> outline, std::shared_ptr<const BookDetail> detail,
                       std::shared_ptr<const ChunkSet> chunks)
    : outline_(std::move(outline)), detail_(std::move(detail)), chunks_(std::move(chunks)) {
    // The groups are shared with the detail, which every open of the workbook holds:
    // a search lists them without copying a shape.
    groups_.reserve(detail_->groups.size());
    for (const ShapeGroup& group : detail_->groups) groups_.emplace_back(detail_, &group);
    noteStep(Step::Open, 0);
}

void StoredBook::noteStep(Step step, std::uint32_t index, std::uint64_t upTo) {
    if (detail_->damage.empty()) return;
    for (const StepDamage& damage : detail_->damage)
        if (damage.step == step && damage.index == index && damage.position <= upTo) noteDamage(damage.error);
}

Result<const SharedStrings*> StoredBook::sharedStrings() {
    noteStep(Step::SharedStrings, 0);
    if (detail_->sharedError) return *detail_->sharedError;
    // Cells carry their texts: the table itself is never needed.
    return &noStrings_;
}

std::size_t StoredBook::cellSource(std::size_t sheet) const {
    return sheet < outline_->cellSource.size() ? outline_->cellSource[sheet] : sheet;
}

Result<void> StoredBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    if (sheet >= outline_->cellSource.size()) return readError("sheet", sheet, "a sheet of the workbook");
    const std::uint32_t source = outline_->cellSource[sheet];
    if (source >= outline_->sources.size()) return readError("sheet", sheet, "a part of the workbook");
    const SourceScan& scan = outline_->sources[source];
    // Damage is met where the file's scan met it: a scan stopped before never does.
    // Only a workbook read with damage has any, and it is given all its chunks.
    std::uint64_t given = 0;
    std::string made;
    for (std::uint32_t k = scan.firstChunk; k < scan.firstChunk + scan.chunks; ++k) {
        if (!chunks_ || k >= chunks_->chunks.size() || !chunks_->chunks[k]) continue;
        const ChunkView& chunk = *chunks_->chunks[k];
        for (const StoredCell& cell : chunk.cells()) {
            noteStep(Step::Cells, source, given);
            ++given;
            if (!visitor.text(cell.row, cell.column, chunk.text(cell.text, made))) return {};
        }
    }
    noteStep(Step::Cells, source);
    if (scan.end) return *scan.end;
    return {};
}

SheetShapes StoredBook::shapes(std::size_t sheet) {
    SheetShapes out;
    if (sheet >= detail_->sheetShapes.size()) return out;
    noteStep(Step::Shapes, static_cast<std::uint32_t>(sheet));
    const SheetShapesRecord& record = detail_->sheetShapes[sheet];
    for (const std::uint32_t group : record.groups)
        if (group < groups_.size()) out.groups.push_back(groups_[group]);
    out.unreadable = record.unreadable;
    return out;
}

StoredSource::StoredSource(std::shared_ptr<const BookOutline> outline, std::shared_ptr<const BookDetail> detail,
                           ChunkLoader chunks, std::optional<FileStamp> stamp)
    : outline_(std::move(outline)), detail_(std::move(detail)), loader_(std::move(chunks)), stamp_(stamp) {}

OpenedBook StoredSource::open(const std::string& path, const OpenOptions& options) {
    OpenedBook out;
    if (!outline_->opens()) {
        out.problem = outline_->problem;
        out.error = outline_->openError;
        return out;
    }
    if (!loaded_ && !fromFile_) {
        std::optional<ChunkSet> chunks = loader_ ? loader_() : ChunkSet{};
        if (chunks) loaded_ = std::make_shared<const ChunkSet>(std::move(*chunks));
        else fromFile_ = true;
    }
    // A stored copy that cannot be read is no reason to miss what the file holds.
    if (fromFile_) {
        OpenOptions direct = options;
        direct.source = nullptr;
        return openBook(path, direct);
    }
    // The probe and the open each open the workbook; the chunks are decoded once.
    out.reader = std::make_unique<StoredBook>(outline_, detail_, loaded_);
    if (auto stamp = stamp_ ? stamp_ : StampOf(path)) out.stamp = *stamp;
    return out;
}

}  // namespace veskaro::automation::stored
