#include "automation/xls/xls_book.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>

#include "automation/xls/code_page.h"
#include "automation/xls/code_page_guess.h"
#include "automation/xls/format_records.h"
#include "automation/xls/shared_string_table.h"
#include "automation/xls/sheet_cells.h"
#include "automation/xls/sheet_objects.h"
#include "automation/xls/sheet_substream.h"
#include "automation/xls/workbook_globals.h"

namespace veskaro::automation::xls {

namespace {

// Passes cells on, keeping the first that refers to a shared string the table lacks:
// its text is lost, which the workbook's report has to say.
class SharedIndexCheck : public CellVisitor {
public:
    SharedIndexCheck(CellVisitor& inner, std::size_t tableSize) : inner_(inner), tableSize_(tableSize) {}
    bool sharedString(std::uint32_t row, std::uint32_t column, std::uint32_t index) override {
        if (index >= tableSize_ && !outside) outside.emplace(row, column, index);
        return inner_.sharedString(row, column, index);
    }
    bool text(std::uint32_t row, std::uint32_t column, std::string_view text) override {
        return inner_.text(row, column, text);
    }
    std::optional<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> outside;

private:
    CellVisitor& inner_;
    std::size_t tableSize_;
};

class XlsBook : public BookReader {
public:
    XlsBook(WorkbookStream stream, const char* part, const OpenOptions& options)
        : stream_(std::move(stream)), part_(part), options_(options) {}

    // Reads the globals of the stream the book now owns, so the records it keeps point
    // into memory that stays put.
    ReaderOpening open(std::unique_ptr<XlsBook> self);

    const std::vector<SheetEntry>& sheets() const override { return sheets_; }
    Result<const SharedStrings*> sharedStrings() override;
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override;
    std::size_t cellSource(std::size_t sheet) const override {
        return sheet < cellSources_.size() ? cellSources_[sheet] : sheet;
    }
    SheetShapes shapes(std::size_t sheet) override;

private:
    // One sheet's drawing objects, read once.
    struct ShapesRead {
        SharedShapeGroup group;
        std::vector<ReadError> unreadable;
    };
    const ShapesRead& readShapes(std::size_t sheet);
    const CellFormats& cellFormats();
    void placeSheets();
    // The stream up to where the next sheet starts: a sheet's records are read no
    // further, so sheet positions that point into one another cannot make reading
    // every sheet cost more than reading the stream once.
    WorkbookStream sheetStream(std::size_t sheet) const { return stream_.first(sheetEnds_[sheet]); }

    // The code page of a BIFF5/7 workbook that states none: the user's, or a guess.
    std::uint16_t unstatedCodePage() const {
        return legacyCodePage(options_.legacyCodePage, [this] { return sampleStreamTexts(stream_, false); });
    }

    WorkbookStream stream_;
    const char* part_;
    OpenOptions options_;
    WorkbookGlobals globals_;
    CodePage codePage_;
    std::vector<SheetEntry> sheets_;
    std::optional<SharedStrings> sharedStrings_;
    std::optional<CellFormats> formats_;
    std::vector<std::size_t> sheetEnds_;
    std::vector<std::size_t> cellSources_;  // per sheet: the first sheet at the same position
    std::vector<std::optional<ShapesRead>> shapes_;  // by cell source
};

void XlsBook::placeSheets() {
    std::vector<std::uint64_t> starts(globals_.substreamStarts.begin(), globals_.substreamStarts.end());
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    sheetEnds_.resize(sheets_.size());
    cellSources_.resize(sheets_.size());
    std::unordered_map<std::uint64_t, std::size_t> firstAt;
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const std::uint64_t position = globals_.sheets[i].position;
        const auto next = std::upper_bound(starts.begin(), starts.end(), position);
        sheetEnds_[i] = next == starts.end() ? stream_.size() : std::min<std::uint64_t>(*next, stream_.size());
        cellSources_[i] = firstAt.emplace(position, i).first->second;
    }
}

ReaderOpening XlsBook::open(std::unique_ptr<XlsBook> self) {
    GlobalsReading read = readWorkbookGlobals(stream_, part_);
    if (read.problem == OpenProblem::None && !read.globals.biff8 && !read.globals.codePageStated) {
        // Sheet names are read again in the code page the workbook's texts are in.
        if (const std::uint16_t page = unstatedCodePage(); page != read.globals.codePage)
            read = readWorkbookGlobals(stream_, part_, page);
    }
    if (read.problem != OpenProblem::None) return ReaderOpening::refused(read.problem, std::move(read.error));
    globals_ = std::move(read.globals);
    if (globals_.damage) noteDamage(*globals_.damage);
    codePage_ = CodePage(globals_.codePage);
    sheets_.reserve(globals_.sheets.size());
    for (const SheetPlace& place : globals_.sheets) sheets_.push_back(place.entry);
    placeSheets();
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const std::uint64_t position = globals_.sheets[i].position;
        // A listed sheet with no BOF where the list says it starts is lost to the
        // search; said here, as nothing reads a chart sheet's records later.
        if (auto at = SheetRecords::at(sheetStream(i), position, part_); !at) noteDamage(at.error());
        sheets_[i].kind = sheetKindOf(sheetStream(i), position, sheets_[i].kind);
    }
    shapes_.resize(sheets_.size());
    ReaderOpening out;
    out.reader = std::move(self);
    return out;
}

Result<const SharedStrings*> XlsBook::sharedStrings() {
    if (!sharedStrings_) {
        // A table that cannot be read loses the cells that refer to it, not the
        // others: the sheets are read on with none, and the loss is reported.
        auto table = readSharedStringTable(globals_.sst, part_);
        if (table) {
            sharedStrings_.emplace(std::move(table.value()));
        } else {
            noteDamage(table.error());
            sharedStrings_.emplace(SharedStrings{});
        }
    }
    if (const auto& damage = sharedStrings_->damage()) noteDamage(*damage);
    return &*sharedStrings_;
}

Result<void> XlsBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    if (sheet >= sheets_.size()) return readError(part_, 0, "a sheet number below " + std::to_string(sheets_.size()));
    const std::uint64_t position = globals_.sheets[sheet].position;
    if (sheets_[sheet].kind == SheetKind::Chartsheet)
        return readError(part_, position, "a sheet with cells, not a chart sheet");
    auto strings = sharedStrings();
    SharedIndexCheck checked(visitor, strings.value()->size());
    std::vector<ReadError> damage;
    CellScanContext context{sheetStream(sheet), position, globals_.biff8, &codePage_, part_, &damage, &cellFormats()};
    Result<void> scanned = scanSheetCells(context, checked);
    if (checked.outside) {
        const auto [row, column, index] = *checked.outside;
        damage.push_back(readError(part_, position,
                                   "a shared string table holding string " + std::to_string(index) +
                                       ", which row " + std::to_string(row) + " column " + std::to_string(column) +
                                       " of sheet \"" + sheets_[sheet].name + "\" refers to (it holds " +
                                       std::to_string(strings.value()->size()) + ")"));
    }
    for (ReadError& error : damage) noteDamage(std::move(error));
    return scanned;
}

// Formats that cannot be read lose only the dates' and percentages' formula-bar
// texts: the cells are still found by their numbers, and the loss is reported.
const CellFormats& XlsBook::cellFormats() {
    if (!formats_) {
        FormatReading read = readFormatRecords(stream_, globals_.biff8, codePage_, part_);
        if (read.damage) noteDamage(*read.damage);
        formats_.emplace(std::move(read.formats));
    }
    return *formats_;
}

const XlsBook::ShapesRead& XlsBook::readShapes(std::size_t sheet) {
    const std::size_t source = cellSources_[sheet];
    if (shapes_[source]) return *shapes_[source];
    ShapesRead& read = shapes_[source].emplace();
    SheetRecordList list = collectSheetRecords(sheetStream(source), globals_.sheets[source].position, part_);
    if (list.error) read.unreadable.push_back(*list.error);
    const CodePage& codePage = codePage_;
    const ByteTextDecoder decode = [&codePage](std::span<const unsigned char> bytes) { return codePage.decode(bytes); };
    SheetObjects objects = readSheetObjects(list.records, globals_.biff8, decode);
    if (objects.error) read.unreadable.push_back(*objects.error);
    auto group = std::make_shared<ShapeGroup>();
    group->shapes = std::move(objects.shapes);
    for (const auto& shape : group->shapes) group->bytes += shape.name.size() + shape.text.size();
    read.group = std::move(group);
    return read;
}

SheetShapes XlsBook::shapes(std::size_t sheet) {
    SheetShapes out;
    if (sheet >= sheets_.size()) {
        out.unreadable.push_back(readError(part_, 0, "a sheet number below " + std::to_string(sheets_.size())));
        return out;
    }
    const ShapesRead& read = readShapes(sheet);
    if (!read.group->shapes.empty()) out.groups.push_back(read.group);
    out.unreadable = read.unreadable;
    return out;
}

ReaderOpening openStream(WorkbookStream stream, const char* part, const OpenOptions& options) {
    auto book = std::make_unique<XlsBook>(std::move(stream), part, options);
    XlsBook& ref = *book;
    return ref.open(std::move(book));
}

ReaderOpening openWorkbookStreamNamed(std::vector<unsigned char> stream, const char* part, const OpenOptions& options) {
    return openStream(WorkbookStream(cfb::memorySource(std::move(stream))), part, options);
}

}  // namespace

ReaderOpening openWorkbookStream(std::vector<unsigned char> stream, const OpenOptions& options) {
    return openWorkbookStreamNamed(std::move(stream), "Workbook", options);
}

ReaderOpening openBareWorkbookStream(std::shared_ptr<const cfb::ByteSource> file, const OpenOptions& options) {
    return openStream(WorkbookStream(std::move(file)), "file", options);
}

ReaderOpening openXlsBook(cfb::CompoundFile file, std::uint64_t readWholeUpTo, const OpenOptions& options) {
    const char* part = "Workbook";
    const cfb::DirEntry* entry = file.findRootStream(part);
    if (!entry) {
        part = "Book";
        entry = file.findRootStream(part);
    }
    if (!entry)
        return ReaderOpening::refused(OpenProblem::Damaged, readError("file", 0, "a Workbook or Book stream"));
    // A small stream read whole is walked in place, without windows; a larger one is
    // read through its sectors, so memory does not grow with the workbook.
    if (entry->size <= readWholeUpTo) {
        auto stream = file.readStream(*entry, static_cast<std::size_t>(readWholeUpTo));
        if (!stream) return ReaderOpening::refused(OpenProblem::Damaged, stream.error());
        return openWorkbookStreamNamed(std::move(stream.value()), part, options);
    }
    auto stream = file.openStream(*entry);
    if (!stream) return ReaderOpening::refused(OpenProblem::Damaged, stream.error());
    return openStream(WorkbookStream(std::move(stream.value())), part, options);
}

}  // namespace veskaro::automation::xls
