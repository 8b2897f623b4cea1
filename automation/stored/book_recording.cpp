#include "automation/stored/book_recording.h"

#include <functional>
#include <string_view>
#include <unordered_map>

namespace veskaro::automation::stored {

namespace {

// The cells one whole scan of a part gave, their texts one after another.
struct ScanRecord {
    struct Cell {
        std::uint32_t row, column;
        std::size_t begin, size;
    };
    std::vector<Cell> cells;
    std::string text;
    std::optional<ReadError> end;
    bool complete = false;

    void add(std::uint32_t row, std::uint32_t column, std::string_view t) {
        cells.push_back({row, column, text.size(), t.size()});
        text.append(t);
    }
    std::uint64_t bytes() const { return text.size() + cells.size() * sizeof(Cell); }
};

// A chunk's texts by their content: open addressing, emptied per chunk. A first
// search records millions of cells; a map of nodes would allocate for each text.
class TextSlots {
public:
    static std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }
    // The index of the text equal to `text` among `texts`, if any.
    std::optional<std::uint32_t> find(std::string_view text, std::size_t hash,
                                      const std::vector<std::string>& texts) const {
        if (slots_.empty()) return std::nullopt;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Slot& s = slots_[at];
            if (s.index == 0) return std::nullopt;
            if (s.hash == hash && texts[s.index - 1] == text) return s.index - 1;
        }
    }
    // Notes a text not found, with its index.
    void add(std::size_t hash, std::uint32_t index) {
        if ((taken_.size() + 1) * 2 > slots_.size()) grow();
        place(hash, index);
    }
    void clear() {
        for (const std::size_t at : taken_) slots_[at] = Slot{};
        taken_.clear();
    }

private:
    struct Slot {
        std::size_t hash = 0;
        std::uint32_t index = 0;  // in the chunk's texts, plus one; 0: empty
    };
    void place(std::size_t hash, std::uint32_t index) {
        std::size_t at = hash & mask_;
        while (slots_[at].index != 0) at = (at + 1) & mask_;
        slots_[at] = Slot{hash, index + 1};
        taken_.push_back(at);
    }
    void grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
        mask_ = slots_.size() - 1;
        taken_.clear();
        for (const Slot& s : old)
            if (s.index != 0) place(s.hash, s.index - 1);
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> taken_;
    std::size_t mask_ = 0;
};

}  // namespace

// Shared by the reader the workbook holds and the source, which finishes the record
// after the workbook was closed.
class Recorder {
public:
    explicit Recorder(std::unique_ptr<BookReader> reader) : reader_(std::move(reader)) {
        for (std::size_t i = 0; i < reader_->sheets().size(); ++i) {
            const std::size_t from = reader_->cellSource(i);
            auto [it, fresh] = sourceOf_.try_emplace(from, static_cast<std::uint32_t>(sources_.size()));
            if (fresh) sources_.emplace_back();
            sheetSource_.push_back(it->second);
        }
        shapes_.resize(reader_->sheets().size());
        takeDamage(Step::Open, 0);
    }

    BookReader& reader() { return *reader_; }

    // Damage the reader noted since the last call, as met at this step; the search
    // sees it at once.
    void takeDamage(Step step, std::uint32_t index) {
        const auto& all = reader_->damage();
        for (std::size_t i = damage_.size(); i < all.size(); ++i) {
            damage_.push_back({step, index, all[i], 0});
            visible_.push_back(all[i]);
        }
    }
    // What the search has seen of the file's damage: a scan the search stopped is
    // read on to its end for the record, and what lies past the stop stays hidden
    // until the search scans that part again.
    const std::vector<ReadError>& damage() const { return visible_; }

    Result<const SharedStrings*> sharedStrings() {
        auto result = reader_->sharedStrings();
        takeDamage(Step::SharedStrings, 0);
        if (!sharedTaken_) {
            sharedTaken_ = true;
            if (result) shared_ = result.value();
            else sharedError_ = result.error();
        }
        return result;
    }

    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor);

    SheetShapes shapes(std::size_t sheet) {
        SheetShapes read = reader_->shapes(sheet);
        takeDamage(Step::Shapes, static_cast<std::uint32_t>(sheet));
        if (sheet < shapes_.size() && !shapes_[sheet]) shapes_[sheet] = read;
        return read;
    }

    std::optional<BookRecord> finish(const RecordLimits& limits);

private:
    std::uint32_t sourceNumber(std::size_t sheet) const {
        return sheet < sheetSource_.size() ? sheetSource_[sheet] : 0;
    }
    bool overBudget() const { return bytes_ > kMaxRecordBytes; }
    void releaseWithheld(std::uint32_t source);
    void buildChunks(BookRecord& record);

    std::unique_ptr<BookReader> reader_;
    std::unordered_map<std::size_t, std::uint32_t> sourceOf_;
    std::vector<std::uint32_t> sheetSource_;
    std::vector<ScanRecord> sources_;
    std::vector<std::optional<SheetShapes>> shapes_;
    std::vector<StepDamage> damage_;
    std::vector<ReadError> visible_;
    std::unordered_map<std::uint32_t, std::vector<ReadError>> withheld_;  // per source
    bool sharedTaken_ = false;
    const SharedStrings* shared_ = nullptr;
    std::optional<ReadError> sharedError_;
    std::uint64_t bytes_ = 0;
};

namespace {

// Passes every cell on and keeps it, its shared string looked up. Once the search
// asks to stop, the cells are still kept to the end of the part, without it; the
// damage the reader meets is kept with the number of cells given before it.
class Tap final : public CellVisitor {
public:
    Tap(CellVisitor* inner, ScanRecord& record, const SharedStrings* shared, const std::vector<ReadError>& damage)
        : inner_(inner), record_(record), shared_(shared), damage_(damage), seen_(damage.size()) {}
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        if (!shared_ || index >= shared_->size()) {
            // Not kept: the search finds nothing in such a cell, and goes on.
            return forward([&] { return inner_->sharedString(row, column, index); });
        }
        notePositions();
        if (!overflowed) record_.add(row, column, (*shared_)[index]);
        return forward([&] { return inner_->sharedString(row, column, index); });
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        notePositions();
        if (!overflowed) record_.add(row, column, text);
        return forward([&] { return inner_->text(row, column, text); });
    }
    // Positions of the damage noted after the last cell.
    void finish() { notePositions(); }

    std::vector<std::uint64_t> positions;  // of each damage noted during the scan
    bool stopped = false;
    std::uint64_t stoppedAt = 0;  // cells given to the search
    bool overflowed = false;

private:
    void notePositions() {
        for (; seen_ < damage_.size(); ++seen_) positions.push_back(record_.cells.size());
    }
    template <class Call>
    bool forward(Call call) {
        if (!stopped && inner_ && !call()) {
            stopped = true;
            stoppedAt = record_.cells.size();
        }
        // A record past its budget is given up; the scan goes on as far as the search
        // wants it.
        if (!overflowed && record_.bytes() > kMaxRecordBytes) {
            overflowed = true;
            record_ = ScanRecord{};
        }
        return !(overflowed && stopped);
    }
    CellVisitor* inner_;
    ScanRecord& record_;
    const SharedStrings* shared_;
    const std::vector<ReadError>& damage_;
    std::size_t seen_;
};

}  // namespace

Result<void> Recorder::scanCells(std::size_t sheet, CellVisitor& visitor) {
    const std::uint32_t source = sourceNumber(sheet);
    if (source >= sources_.size() || sources_[source].complete || overBudget()) {
        auto result = reader_->scanCells(sheet, visitor);
        takeDamage(Step::Cells, source);
        releaseWithheld(source);
        return result;
    }
    if (!sharedTaken_) (void)sharedStrings();
    ScanRecord fresh;
    const std::size_t before = reader_->damage().size();
    Tap tap(&visitor, fresh, shared_, reader_->damage());
    auto result = reader_->scanCells(sheet, tap);
    tap.finish();
    const auto& all = reader_->damage();
    for (std::size_t i = before; i < all.size(); ++i) {
        const std::uint64_t position = i - before < tap.positions.size() ? tap.positions[i - before] : fresh.cells.size();
        damage_.push_back({Step::Cells, source, all[i], position});
        // Met before the cell the search stopped at: the search met it too.
        if (!tap.stopped || position < tap.stoppedAt) visible_.push_back(all[i]);
        else withheld_[source].push_back(all[i]);
    }
    if (tap.overflowed) {
        bytes_ = kMaxRecordBytes + 1;
        sources_[source] = ScanRecord{};
    } else {
        fresh.complete = true;
        if (!result) fresh.end = result.error();
        bytes_ += fresh.bytes();
        sources_[source] = std::move(fresh);
    }
    // A scan the search stopped ends well for the search, whatever lies past the stop.
    if (tap.stopped) return {};
    return result;
}

void Recorder::releaseWithheld(std::uint32_t source) {
    auto it = withheld_.find(source);
    if (it == withheld_.end()) return;
    for (ReadError& error : it->second) visible_.push_back(std::move(error));
    withheld_.erase(it);
}

namespace {

class NoVisitor final : public CellVisitor {
public:
    bool sharedString(std::uint32_t, std::uint32_t, std::uint32_t) override { return true; }
    bool text(std::uint32_t, std::uint32_t, std::string_view) override { return true; }
};

}  // namespace

std::optional<BookRecord> Recorder::finish(const RecordLimits& limits) {
    if (!sharedTaken_) (void)sharedStrings();
    const auto& sheets = reader_->sheets();
    for (std::size_t i = 0; i < sheets.size() && !overBudget(); ++i) {
        if (sheets[i].kind == SheetKind::Chartsheet) continue;
        if (sources_[sourceNumber(i)].complete) continue;
        NoVisitor none;
        (void)scanCells(i, none);
    }
    if (overBudget()) return std::nullopt;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (!shapes_[i]) (void)shapes(i);

    BookRecord record;
    BookOutline& outline = record.outline;
    BookDetail& detail = record.detail;
    outline.sheets = sheets;
    outline.cellSource = sheetSource_;
    detail.sharedError = sharedError_;
    detail.damage = damage_;

    bool plain = damage_.empty() && !sharedError_;
    std::unordered_map<const ShapeGroup*, std::uint32_t> groupOf;
    std::uint64_t shapeCount = 0, shapeBytes = 0;
    for (auto& sheetShapes : shapes_) {
        SheetShapesRecord out;
        for (const SharedShapeGroup& group : sheetShapes->groups) {
            auto [it, fresh] = groupOf.try_emplace(group.get(), static_cast<std::uint32_t>(detail.groups.size()));
            if (fresh) detail.groups.push_back(*group);
            out.groups.push_back(it->second);
            shapeCount += group->shapes.size();
            shapeBytes += group->bytes;
        }
        out.unreadable = sheetShapes->unreadable;
        if (!out.unreadable.empty()) plain = false;
        detail.sheetShapes.push_back(std::move(out));
    }
    // Listed once per sheet, as a search lists them: within the limits, no search
    // runs out of them whichever sheets it lists.
    if (shapeCount > limits.maxShapes || shapeBytes > limits.maxShapeBytes) plain = false;
    for (const ScanRecord& scan : sources_)
        if (scan.end) plain = false;
    buildChunks(record);
    outline.plain = plain;
    return record;
}

void Recorder::buildChunks(BookRecord& record) {
    BookOutline& outline = record.outline;
    for (ScanRecord& scan : sources_) {
        SourceScan out;
        out.firstChunk = static_cast<std::uint32_t>(record.chunks.size());
        out.end = scan.end;
        CellChunk chunk;
        TextSlots textOf;
        std::size_t chunkText = 0;
        auto close = [&] {
            if (chunk.cells.empty()) return;
            record.chunks.push_back(std::move(chunk));
            chunk = CellChunk{};
            textOf.clear();
            chunkText = 0;
        };
        for (const ScanRecord::Cell& cell : scan.cells) {
            const std::string_view text = std::string_view(scan.text).substr(cell.begin, cell.size);
            const std::size_t hash = TextSlots::hashOf(text);
            std::optional<std::uint32_t> index = textOf.find(text, hash, chunk.texts);
            if (!index) {
                if (chunkText >= kChunkText) close();
                index = static_cast<std::uint32_t>(chunk.texts.size());
                chunk.texts.emplace_back(text);
                textOf.add(hash, *index);
                chunkText += text.size();
            }
            chunk.cells.push_back({cell.row, cell.column, *index});
        }
        close();
        out.chunks = static_cast<std::uint32_t>(record.chunks.size()) - out.firstChunk;
        outline.sources.push_back(std::move(out));
        scan = ScanRecord{};
    }
    outline.chunkCount = static_cast<std::uint32_t>(record.chunks.size());
}

namespace {

// The reader the workbook is given: every call goes to the file's reader through the
// recorder, and the file's damage is noted here too, as the workbook reports it.
class RecordingReader final : public BookReader {
public:
    explicit RecordingReader(std::shared_ptr<Recorder> recorder) : recorder_(std::move(recorder)) { mirror(); }
    const std::vector<SheetEntry>& sheets() const override { return recorder_->reader().sheets(); }
    Result<const SharedStrings*> sharedStrings() override { return mirrored(recorder_->sharedStrings()); }
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override {
        return mirrored(recorder_->scanCells(sheet, visitor));
    }
    std::size_t cellSource(std::size_t sheet) const override { return recorder_->reader().cellSource(sheet); }
    SheetShapes shapes(std::size_t sheet) override { return mirrored(recorder_->shapes(sheet)); }

private:
    template <class T>
    T mirrored(T value) {
        mirror();
        return value;
    }
    void mirror() {
        for (const ReadError& error : recorder_->damage()) noteDamage(error);
    }
    std::shared_ptr<Recorder> recorder_;
};

}  // namespace

RecordingSource::RecordingSource() = default;
RecordingSource::~RecordingSource() = default;

OpenedBook RecordingSource::open(const std::string& path, const OpenOptions& options) {
    OpenOptions direct = options;
    direct.source = nullptr;
    OpenedBook opened = openBook(path, direct);
    opened_ = true;
    recorder_.reset();
    refused_.reset();
    if (!opened.reader) {
        OpenedBook refusal;
        refusal.problem = opened.problem;
        refusal.error = opened.error;
        refused_ = std::move(refusal);
        return opened;
    }
    recorder_ = std::make_shared<Recorder>(std::move(opened.reader));
    opened.reader = std::make_unique<RecordingReader>(recorder_);
    return opened;
}

std::optional<BookRecord> RecordingSource::finish(const RecordLimits& limits) {
    if (!opened_) return std::nullopt;
    if (refused_) {
        BookRecord record;
        record.outline.problem = refused_->problem;
        record.outline.openError = refused_->error;
        return record;
    }
    if (!recorder_) return std::nullopt;
    auto record = recorder_->finish(limits);
    recorder_.reset();
    return record;
}

}  // namespace veskaro::automation::stored
