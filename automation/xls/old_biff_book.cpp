#include "automation/xls/old_biff_book.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/limits.h"
#include "automation/cfb/little_endian.h"
#include "automation/xls/code_page.h"
#include "automation/xls/code_page_guess.h"
#include "automation/xls/old_biff_sheet.h"
#include "automation/xls/record_types.h"
#include "automation/xls/sheet_objects.h"

namespace veskaro::automation::xls {

namespace {

// The stream is the file itself.
constexpr const char* kPart = "file";
constexpr std::uint16_t kWorksheetType = 0x0010;
constexpr std::uint16_t kChartType = 0x0020;
constexpr std::uint16_t kMacroType = 0x0040;
constexpr std::uint16_t kWorkbookType = 0x0100;  // a BIFF4 workbook's globals
// CODEPAGE stands among a sheet's first records, before its cells; looking no further
// keeps opening a large single-sheet file cheap.
constexpr int kHeaderLookahead = 4096;

SheetKind kindOf(std::span<const unsigned char> bof) {
    if (bof.size() < 4) return SheetKind::Worksheet;
    switch (cfb::le16(bof.data() + 2)) {
        case kChartType: return SheetKind::Chartsheet;
        case kMacroType: return SheetKind::Macrosheet;
        // A worksheet's type, and any other this reader does not know, is read as one.
        case kWorksheetType:
        default: return SheetKind::Worksheet;
    }
}

// Before the first cell: a cell, the sheet's extent, or the end of the globals.
bool pastHeader(std::uint16_t type) {
    return type == record::kEof || type == old_record::kDimensions2 || type == record::kDimensions ||
           type == old_record::kLabel2 || type == record::kLabel || type == record::kNumber ||
           type == old_record::kNumber2 || old_record::isBof(type);
}

struct PlacedSheet {
    SheetEntry entry;
    std::vector<unsigned char> name;  // code-page bytes, decoded once the code page is known
    OldSheetPlace place;
};

class OldBiffBook : public BookReader {
public:
    explicit OldBiffBook(WorkbookStream stream) : stream_(std::move(stream)) {}

    ReaderOpening open(std::unique_ptr<OldBiffBook> self, std::uint16_t codePageChoice);

    const std::vector<SheetEntry>& sheets() const override { return sheets_; }
    Result<const SharedStrings*> sharedStrings() override { return &noStrings_; }
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override;
    SheetShapes shapes(std::size_t sheet) override;

private:
    // The records after the first BOF up to the first cell (a single sheet) or the
    // globals' EOF (a workbook), for the CODEPAGE.
    std::optional<std::uint16_t> statedCodePage(bool workbook) const;
    void placeWorkbookSheets(const BiffRecord& bof, std::vector<PlacedSheet>& out);
    SheetShapes readShapes(std::size_t sheet);

    WorkbookStream stream_;
    CodePage codePage_;
    std::vector<SheetEntry> sheets_;
    std::vector<OldSheetPlace> places_;
    SharedStrings noStrings_;
    // A search asks for a sheet's shapes again for each keyword its cells miss: the
    // notes are read once, and every call gives the same groups.
    std::vector<std::optional<SheetShapes>> shapes_;
};

std::optional<std::uint16_t> OldBiffBook::statedCodePage(bool workbook) const {
    RecordStream records(stream_, 0, kPart);
    (void)records.next();  // the BOF
    for (int i = 0; workbook || i < kHeaderLookahead; ++i) {
        auto r = records.next();
        if (!r || !r.value()) return std::nullopt;
        const BiffRecord& rec = *r.value();
        if (rec.type == record::kCodePage && rec.data.size() >= 2) return cfb::le16(rec.data.data());
        if (workbook ? rec.type == record::kEof || old_record::isBof(rec.type) : pastHeader(rec.type))
            return std::nullopt;
    }
    return std::nullopt;
}

// A BIFF4 workbook: its globals name the sheets (BOUNDSHEET) and hold them, each
// after a SHEETHDR giving its name again, as BOF..EOF substreams of their own.
void OldBiffBook::placeWorkbookSheets(const BiffRecord& bof, std::vector<PlacedSheet>& out) {
    RecordStream records(stream_, bof.offset + 4 + bof.data.size(), kPart);
    std::vector<std::vector<unsigned char>> listed;  // BOUNDSHEET names
    std::optional<std::vector<unsigned char>> header;  // the last SHEETHDR's name
    auto nameAt = [](std::span<const unsigned char> d, std::size_t at) {
        if (d.size() <= at) return std::vector<unsigned char>{};
        const auto rest = d.subspan(at + 1);
        const auto name = rest.first(std::min<std::size_t>(d[at], rest.size()));
        return std::vector<unsigned char>(name.begin(), name.end());
    };
    for (;;) {
        const std::uint64_t at = records.offset();
        auto r = records.next();
        if (!r) {
            noteDamage(r.error());
            break;
        }
        if (!r.value()) {
            noteDamage(readError(kPart, at, "an EOF record ending the workbook globals"));
            break;
        }
        const BiffRecord& rec = *r.value();
        if (rec.type == record::kEof) break;
        if (rec.type == old_record::kBoundSheet) listed.push_back(nameAt(rec.data, 0));
        if (rec.type == old_record::kSheetHeader) header = nameAt(rec.data, 4);
        if (!old_record::isBof(rec.type)) continue;
        if (out.size() >= kMaxSheets) {
            noteDamage(readError(kPart, at, "at most " + std::to_string(kMaxSheets) + " sheets"));
            break;
        }
        PlacedSheet sheet;
        sheet.entry.kind = kindOf(rec.data);
        sheet.name = header ? std::move(*header) : out.size() < listed.size() ? listed[out.size()]
                                                                              : std::vector<unsigned char>{};
        header.reset();
        sheet.place.position = at;
        // The sheet's own records up to its EOF, nested substreams stepped over.
        std::uint32_t nested = 0;
        for (;;) {
            auto s = records.next();
            if (!s || !s.value()) {
                noteDamage(s ? readError(kPart, records.offset(), "an EOF record ending the sheet") : s.error());
                sheet.place.end = stream_.size();
                out.push_back(std::move(sheet));
                return;
            }
            if (old_record::isBof(s.value()->type)) ++nested;
            if (s.value()->type == record::kEof && nested-- == 0) break;
        }
        sheet.place.end = records.offset();
        out.push_back(std::move(sheet));
    }
}

ReaderOpening OldBiffBook::open(std::unique_ptr<OldBiffBook> self, std::uint16_t codePageChoice) {
    RecordStream records(stream_, 0, kPart);
    auto first = records.next();
    if (!first) return ReaderOpening::refused(OpenProblem::Damaged, first.error());
    if (!first.value() || !old_record::isBof(first.value()->type) || first.value()->data.size() < 4)
        return ReaderOpening::refused(OpenProblem::Damaged, readError(kPart, 0, "a BIFF2-4 BOF record"));
    const BiffRecord bof = *first.value();
    const bool workbook = cfb::le16(bof.data.data() + 2) == kWorkbookType;
    std::vector<PlacedSheet> placed;
    if (workbook) {
        placeWorkbookSheets(bof, placed);
        if (placed.empty())
            return ReaderOpening::refused(OpenProblem::Damaged,
                                          damage().empty() ? readError(kPart, 0, "a sheet in the workbook") : damage()[0]);
    } else {
        PlacedSheet only;
        only.entry.kind = kindOf(bof.data);
        only.place = {0, stream_.size()};
        placed.push_back(std::move(only));
    }
    const std::optional<std::uint16_t> stated = statedCodePage(workbook);
    codePage_ = CodePage(stated ? *stated
                                : legacyCodePage(codePageChoice, [&] { return sampleStreamTexts(stream_, true); }));
    for (std::size_t i = 0; i < placed.size(); ++i) {
        PlacedSheet& sheet = placed[i];
        sheet.entry.name = codePage_.decode(sheet.name);
        if (sheet.entry.name.empty())
            sheet.entry.name = workbook ? "Sheet" + std::to_string(i + 1) : kSingleSheetName;
        sheets_.push_back(std::move(sheet.entry));
        places_.push_back(sheet.place);
    }
    ReaderOpening out;
    out.reader = std::move(self);
    return out;
}

Result<void> OldBiffBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    if (sheet >= sheets_.size()) return readError(kPart, 0, "a sheet number below " + std::to_string(sheets_.size()));
    if (sheets_[sheet].kind == SheetKind::Chartsheet)
        return readError(kPart, places_[sheet].position, "a sheet with cells, not a chart sheet");
    auto scanned = scanOldSheetCells(stream_, places_[sheet], codePage_, kPart, visitor);
    if (!scanned) noteDamage(scanned.error());
    return scanned;
}

SheetShapes OldBiffBook::shapes(std::size_t sheet) {
    if (sheet >= sheets_.size()) return readShapes(sheet);
    if (shapes_.size() != sheets_.size()) shapes_.resize(sheets_.size());
    if (!shapes_[sheet]) shapes_[sheet] = readShapes(sheet);
    return *shapes_[sheet];
}

// Cell notes are the only drawing objects these versions keep in the sheet.
SheetShapes OldBiffBook::readShapes(std::size_t sheet) {
    SheetShapes out;
    if (sheet >= sheets_.size()) {
        out.unreadable.push_back(readError(kPart, 0, "a sheet number below " + std::to_string(sheets_.size())));
        return out;
    }
    OldSheetNotes notes = collectOldSheetNotes(stream_, places_[sheet], kPart);
    if (notes.error) out.unreadable.push_back(*notes.error);
    const CodePage& codePage = codePage_;
    const ByteTextDecoder decode = [&codePage](std::span<const unsigned char> bytes) { return codePage.decode(bytes); };
    SheetObjects objects = readSheetObjects(notes.records, false, decode);
    if (objects.error) out.unreadable.push_back(*objects.error);
    if (objects.shapes.empty()) return out;
    auto group = std::make_shared<ShapeGroup>();
    group->shapes = std::move(objects.shapes);
    for (const auto& shape : group->shapes) group->bytes += shape.name.size() + shape.text.size();
    out.groups.push_back(std::move(group));
    return out;
}

}  // namespace

ReaderOpening openOldBiffBook(WorkbookStream stream, std::uint16_t legacyCodePage) {
    auto book = std::make_unique<OldBiffBook>(std::move(stream));
    OldBiffBook& ref = *book;
    return ref.open(std::move(book), legacyCodePage);
}

}  // namespace veskaro::automation::xls
