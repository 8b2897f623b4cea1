#include "automation/xls/workbook_globals.h"

#include <algorithm>
#include <string>

#include "automation/cfb/little_endian.h"
#include "automation/xls/biff_strings.h"
#include "automation/xls/code_page.h"
#include "automation/xls/record_stream.h"
#include "automation/xls/record_types.h"

namespace veskaro::automation::xls {

namespace {

constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;  // BIFF7 writes the same
constexpr std::uint16_t kGlobalsType = 0x0005;
constexpr std::uint16_t kWorkspaceType = 0x0100;
constexpr std::uint16_t kWorksheetType = 0x0010;  // worksheets and dialog sheets
constexpr std::uint16_t kChartType = 0x0020;
constexpr std::uint16_t kMacroType = 0x0040;

// BOUNDSHEET's sheet types.
constexpr std::uint8_t kMacroSheet = 1;
constexpr std::uint8_t kChartSheet = 2;
constexpr std::uint8_t kModuleSheet = 6;
constexpr std::size_t kBoundSheetFixed = 6;  // lbPlyPos, hsState, dt

GlobalsReading refused(OpenProblem problem, ReadError error) {
    GlobalsReading out;
    out.problem = problem;
    out.error = std::move(error);
    return out;
}

SheetVisibility visibilityOf(std::uint8_t state) {
    switch (state & 0x03) {
        case 0: return SheetVisibility::Visible;
        case 1: return SheetVisibility::Hidden;
        default: return SheetVisibility::VeryHidden;
    }
}

SheetKind kindOf(std::uint8_t type) {
    if (type == kMacroSheet) return SheetKind::Macrosheet;
    if (type == kChartSheet) return SheetKind::Chartsheet;
    // Worksheets and dialog sheets share a type here; the sheet's own substream tells
    // them apart.
    return SheetKind::Worksheet;
}

void noteDamage(WorkbookGlobals& g, ReadError error) {
    if (!g.damage) g.damage = std::move(error);
}

bool readSheetName(std::span<const unsigned char> name, bool biff8, const CodePage& codePage, std::string& out) {
    BiffRecord record;
    record.data = name;
    ContinuedReader in(std::span(&record, 1));
    return biff8 ? readUnicodeString(in, true, out) : readByteString(in, true, codePage, out);
}

// A name whose count runs past its record: the characters the record holds, read as
// if the count had said so.
std::string readableName(std::span<const unsigned char> name, bool biff8, const CodePage& codePage) {
    const std::size_t header = biff8 ? 2 : 1;  // count, and BIFF8's flag byte
    if (name.size() < header) return {};
    std::vector<unsigned char> shortened(name.begin(), name.end());
    const bool wide = biff8 && (name[1] & 0x01) != 0;
    shortened[0] = static_cast<unsigned char>((name.size() - header) / (wide ? 2 : 1));
    std::string out;
    if (!readSheetName(shortened, biff8, codePage, out)) return {};
    return out;
}

// BOUNDSHEET names are decoded after the loop: in BIFF5/7 they need the code page,
// which is not bound to come first.
std::optional<SheetPlace> sheetOf(const BiffRecord& r, WorkbookGlobals& g, const CodePage& codePage, const char* part) {
    if (r.data.size() < kBoundSheetFixed) {
        noteDamage(g, readError(part, r.offset, "a BOUNDSHEET record of at least 6 bytes"));
        return std::nullopt;
    }
    const std::uint8_t type = r.data[5];
    // Visual Basic modules of BIFF5/7 workbooks are listed as sheets there but are no
    // sheets once opened: an application turns them into modules of the project.
    if (type == kModuleSheet) return std::nullopt;
    SheetPlace place;
    place.position = cfb::le32(r.data.data());
    place.entry.visibility = visibilityOf(r.data[4]);
    place.entry.kind = kindOf(type);
    const auto name = r.data.subspan(kBoundSheetFixed);
    if (!readSheetName(name, g.biff8, codePage, place.entry.name)) {
        // The sheet is still there at its position: losing it would lose its cells.
        noteDamage(g, readError(part, r.offset, "a sheet name within its BOUNDSHEET record"));
        place.entry.name = readableName(name, g.biff8, codePage);
        if (place.entry.name.empty()) place.entry.name = "Sheet at offset " + std::to_string(place.position);
    }
    return place;
}

// Records that stand in a sheet, never in the globals: met there, they show the walk
// has lost the record boundaries or run into a sheet.
bool sheetOnly(std::uint16_t type) { return type == record::kBof || record::isCellData(type); }

// The globals end where the first sheet starts (padding, or a substream no sheet
// lists, aside). An EOF before that
// is a false one the walk fell on after losing the record boundaries; one after it
// means the walk ran through a sheet.
// A worksheet, chart or macro sheet substream right after the globals that the sheet
// list does not name: its BOUNDSHEET was lost (swallowed by a length that lied), and
// with it the sheet. Other substreams may stand there (BIFF5's modules).
bool unlistedSheetAt(const WorkbookStream& stream, std::uint64_t at, const char* part) {
    RecordStream records(stream, at, part);
    auto bof = records.next();
    if (!bof || !bof.value() || bof.value()->type != record::kBof || bof.value()->data.size() < 4) return false;
    const std::uint16_t type = cfb::le16(bof.value()->data.data() + 2);
    return type == kWorksheetType || type == kChartType || type == kMacroType;
}

void checkGlobalsEnd(const WorkbookStream& stream, std::uint64_t end, WorkbookGlobals& g, const char* part) {
    if (g.substreamStarts.empty()) return;
    const std::uint64_t first = *std::min_element(g.substreamStarts.begin(), g.substreamStarts.end());
    if (first < end) {
        noteDamage(g, readError(part, end, "the globals' EOF record before the first sheet at offset " +
                                               std::to_string(first)));
    } else if (first <= stream.size() && !zeroBytes(stream, end, first) &&
               RecordStream(stream, end, part).peekType() != record::kBof) {
        noteDamage(g, readError(part, end, "the globals' records to go on to the first sheet at offset " +
                                               std::to_string(first)));
    } else if (first > end && unlistedSheetAt(stream, end, part)) {
        noteDamage(g, readError(part, end, "a sheet list naming the sheet that starts here"));
    }
}

}  // namespace

std::optional<bool> biffVersion(const BiffRecord& bof) {
    if (bof.type != record::kBof || bof.data.size() < 4) return std::nullopt;
    const std::uint16_t version = cfb::le16(bof.data.data());
    if (version == kBiff8) return true;
    if (version == kBiff5) return false;
    return std::nullopt;
}

GlobalsReading readWorkbookGlobals(const WorkbookStream& stream, const char* part, std::uint16_t assumedCodePage) {
    RecordStream records(stream, 0, part);
    auto first = records.next();
    if (!first) return refused(OpenProblem::Damaged, first.error());
    if (!first.value()) return refused(OpenProblem::Damaged, readError(part, 0, "a BOF record, not an empty stream"));
    const BiffRecord bof = *first.value();
    if (bof.type == record::kBofBiff2 || bof.type == record::kBofBiff3 || bof.type == record::kBofBiff4)
        return refused(OpenProblem::Unsupported, readError(part, 0, "a BIFF5 or BIFF8 workbook, not BIFF2-4"));
    if (bof.type != record::kBof)
        return refused(OpenProblem::Damaged, readError(part, 0, "a BOF record at the start of the workbook stream"));
    if (bof.data.size() < 4) return refused(OpenProblem::Damaged, readError(part, 0, "a BOF record of at least 4 bytes"));
    const auto version = biffVersion(bof);
    if (!version)
        return refused(OpenProblem::Unsupported,
                       readError(part, 4, "a BIFF5 or BIFF8 version in the BOF record, not an earlier one"));
    const std::uint16_t substream = cfb::le16(bof.data.data() + 2);
    if (substream == kWorkspaceType)
        return refused(OpenProblem::Unsupported, readError(part, 6, "a workbook, not a workspace"));
    if (substream != kGlobalsType)
        return refused(OpenProblem::Unsupported, readError(part, 6, "the workbook globals at the start of the stream"));

    GlobalsReading out;
    WorkbookGlobals& g = out.globals;
    g.biff8 = *version;
    g.codePage = assumedCodePage;
    std::vector<BiffRecord> boundSheets;
    std::optional<std::uint64_t> ended;  // where the globals' EOF record ends
    for (;;) {
        auto next = records.next();
        if (!next) {
            noteDamage(g, next.error());
            break;
        }
        if (!next.value()) {
            noteDamage(g, readError(part, records.offset(), "an EOF record ending the workbook globals"));
            break;
        }
        const BiffRecord& r = *next.value();
        if (r.type == record::kEof) {
            ended = records.offset();
            break;
        }
        if (sheetOnly(r.type)) noteDamage(g, readError(part, r.offset, "a record of the workbook globals, not of a sheet"));
        switch (r.type) {
            case record::kFilePass:
                return refused(OpenProblem::Encrypted, readError(part, r.offset, "a workbook without a password to open"));
            case record::kCodePage:
                if (r.data.size() >= 2) {
                    g.codePage = cfb::le16(r.data.data());
                    g.codePageStated = true;
                }
                break;
            case record::kBoundSheet:
                boundSheets.push_back(ownedRecord(r));
                break;
            case record::kSst:
                if (!g.sst.empty()) break;  // the first table is the one cells refer to
                g.sst.push_back(r);
                while (records.peekType() == record::kContinue) {
                    auto more = records.next();
                    if (!more || !more.value()) break;
                    g.sst.push_back(*more.value());
                }
                break;
            default:
                break;
        }
    }
    const CodePage codePage(g.codePage);
    for (const BiffRecord& r : boundSheets) {
        if (r.data.size() >= 4) g.substreamStarts.push_back(cfb::le32(r.data.data()));
        if (auto place = sheetOf(r, g, codePage, part)) g.sheets.push_back(std::move(*place));
    }
    if (ended) checkGlobalsEnd(stream, *ended, g, part);
    // Every workbook has a sheet: a sheet list with none is one the walk lost.
    if (g.sheets.empty())
        return refused(OpenProblem::Damaged,
                       g.damage ? *g.damage : readError(part, records.offset(), "a BOUNDSHEET record listing a sheet"));
    return out;
}

}  // namespace veskaro::automation::xls
