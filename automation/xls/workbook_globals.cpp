#include "automation/xls/workbook_globals.h"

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

// BOUNDSHEET names are decoded after the loop: in BIFF5/7 they need the code page,
// which is not bound to come first.
std::optional<SheetPlace> sheetOf(const BiffRecord& r, bool biff8, const CodePage& codePage) {
    if (r.data.size() < kBoundSheetFixed) return std::nullopt;
    const std::uint8_t type = r.data[5];
    // Visual Basic modules of BIFF5/7 workbooks are listed as sheets there but are no
    // sheets once opened: an application turns them into modules of the project.
    if (type == kModuleSheet) return std::nullopt;
    SheetPlace place;
    place.position = cfb::le32(r.data.data());
    place.entry.visibility = visibilityOf(r.data[4]);
    place.entry.kind = kindOf(type);
    BiffRecord rest = r;
    rest.data = r.data.subspan(kBoundSheetFixed);
    ContinuedReader in(std::span(&rest, 1));
    const bool read = biff8 ? readUnicodeString(in, true, place.entry.name)
                            : readByteString(in, true, codePage, place.entry.name);
    if (!read) return std::nullopt;
    return place;
}

}  // namespace

std::optional<bool> biffVersion(const BiffRecord& bof) {
    if (bof.type != record::kBof || bof.data.size() < 4) return std::nullopt;
    const std::uint16_t version = cfb::le16(bof.data.data());
    if (version == kBiff8) return true;
    if (version == kBiff5) return false;
    return std::nullopt;
}

GlobalsReading readWorkbookGlobals(const WorkbookStream& stream, const char* part) {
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
    std::vector<BiffRecord> boundSheets;
    for (;;) {
        auto next = records.next();
        if (!next) {
            g.damage = next.error();
            break;
        }
        if (!next.value()) {
            g.damage = readError(part, records.offset(), "an EOF record ending the workbook globals");
            break;
        }
        const BiffRecord& r = *next.value();
        if (r.type == record::kEof) break;
        switch (r.type) {
            case record::kFilePass:
                return refused(OpenProblem::Encrypted, readError(part, r.offset, "a workbook without a password to open"));
            case record::kCodePage:
                if (r.data.size() >= 2) g.codePage = cfb::le16(r.data.data());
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
        if (auto place = sheetOf(r, g.biff8, codePage)) g.sheets.push_back(std::move(*place));
    }
    if (g.sheets.empty() && g.damage) return refused(OpenProblem::Damaged, *g.damage);
    return out;
}

}  // namespace veskaro::automation::xls
