#include "tests/automation/xls/corpus_sheets.h"

#include "automation/cfb/compound_file.h"
#include "automation/cfb/little_endian.h"

namespace veskaro::automation::xls::stream {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kGlobals = 0x0005;

std::vector<BiffRecord> split(const std::vector<unsigned char>& bytes) {
    std::vector<BiffRecord> out;
    std::size_t at = 0;
    while (bytes.size() - at >= 4) {
        const std::uint16_t type = cfb::le16(bytes.data() + at);
        const std::size_t length = cfb::le16(bytes.data() + at + 2);
        if (length > bytes.size() - at - 4) break;
        out.push_back(BiffRecord{type, std::span(bytes.data() + at + 4, length), at, {}});
        at += 4 + length;
    }
    return out;
}

}  // namespace

WorkbookStream readWorksheets(const std::string& path) {
    WorkbookStream out;
    auto file = cfb::CompoundFile::openFile(path);
    if (!file) {
        out.unreadable = file.error().describe();
        return out;
    }
    const cfb::DirEntry* stream = file->findRootStream("Workbook");
    if (!stream) stream = file->findRootStream("Book");
    if (!stream) {
        out.unreadable = "no workbook stream";
        return out;
    }
    auto bytes = file->readStream(*stream, std::size_t{256} << 20);
    if (!bytes) {
        out.unreadable = bytes.error().describe();
        return out;
    }
    out.bytes = std::move(bytes.value());
    const std::vector<BiffRecord> records = split(out.bytes);
    std::size_t depth = 0;
    SheetRecords* sheet = nullptr;
    for (const BiffRecord& record : records) {
        if (record.type == kFilePass) out.encrypted = true;
        if (record.type == kBof) {
            if (depth++ == 0 && record.data.size() >= 4 && cfb::le16(record.data.data() + 2) != kGlobals) {
                out.sheets.push_back(SheetRecords{cfb::le16(record.data.data()) >= 0x0600, {}});
                sheet = &out.sheets.back();
            }
        }
        if (sheet) sheet->records.push_back(record);
        if (record.type == kEof && depth > 0 && --depth == 0) sheet = nullptr;
    }
    return out;
}

}  // namespace veskaro::automation::xls::stream
