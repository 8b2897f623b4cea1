#include <algorithm>
#include <fstream>
#include <random>

#include "bench/memory_cases/cases.h"
#include "tests/automation/cfb/cfb_writer.h"
#include "tests/automation/xls/biff_writer.h"
#include "tests/support/xlsb_fixture.h"
#include "tests/support/zip_fixture.h"

namespace veskaro::bench {
namespace {

namespace biff = automation::xls::biff;
using fixtures::ZipEntry;

constexpr std::uint16_t kSst = 0x00FC, kContinue = 0x003C;
constexpr std::size_t kMaxPayload = 8224;  // a BIFF8 record's payload, CONTINUEs included
constexpr std::uint32_t kBeginSst = 0x009F, kSstItem = 0x0013, kEndSst = 0x00A0, kCellIsst = 0x0007;

// The SST and its CONTINUEs, every string whole in one record.
std::vector<biff::Record> sstRecords(std::uint32_t emptyCount, const std::string& keyword) {
    std::vector<biff::Record> records;
    biff::Payload current;
    current.u32(2).u32(emptyCount + 1);
    std::uint16_t type = kSst;
    auto add = [&](const biff::Bytes& string) {
        if (current.data.size() + string.size() > kMaxPayload) {
            records.push_back(current.as(type));
            current.data.clear();
            type = kContinue;
        }
        current.raw(string);
    };
    const biff::Bytes empty{0, 0, 0};  // no characters, 8-bit
    for (std::uint32_t i = 0; i < emptyCount; ++i) add(empty);
    add(biff::Payload().unicodeString(std::u16string(keyword.begin(), keyword.end())).data);
    records.push_back(current.as(type));
    return records;
}

WriteError writeFile(const std::filesystem::path& path, const biff::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return out ? WriteError{} : "cannot write " + path.string();
}

std::string u16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string sstItem(const std::string& utf8) { return fixtures::xlsbRecord(kSstItem, fixtures::xlsbRichString(utf8)); }

std::string cellIsst(std::uint32_t index) {
    return fixtures::xlsbRecord(kCellIsst, fixtures::xlsbU32(0) + fixtures::xlsbU32(0) + fixtures::xlsbU32(index));
}

// An .xlsb with one sheet whose column A shows shared strings 0, 1, ... in turn
// (`shown` of them) and `sharedStrings` as its shared-strings part. The fixture
// numbers the strings in the order the cells name them; `moveLast` then points the
// last cell further on in the table, to a string no other cell names.
WriteError writeWithTable(const std::filesystem::path& path, std::uint32_t shown, std::string sharedStrings,
                          std::uint32_t moveLast = 0) {
    fixtures::XlsbBook book;
    fixtures::XlsbSheet& sheet = book.addSheet("Sheet1");
    for (std::uint32_t i = 0; i < shown; ++i)
        sheet.cells.push_back(fixtures::XlsbCell::shared(fixtures::CellRef(i, 0), "s" + std::to_string(i)));
    std::string why;
    std::vector<ZipEntry> entries = fixtures::xlsbEntries(book, &why);
    if (entries.empty()) return why;
    bool replaced = false;
    for (ZipEntry& e : entries) {
        if (e.name == "xl/sharedStrings.bin") {
            e.bytes = std::move(sharedStrings);
            replaced = true;
        } else if (moveLast && e.name == "xl/worksheets/sheet1.bin") {
            const std::string from = cellIsst(shown - 1);
            const auto at = e.bytes.find(from);
            if (at == std::string::npos) return "no cell naming shared string " + std::to_string(shown - 1);
            e.bytes.replace(at, from.size(), cellIsst(moveLast));
        }
    }
    if (!replaced) return "the fixture wrote no shared-strings part";
    return fixtures::writeZip(path, entries, fixtures::ZipMethod::Deflated, &why) ? WriteError{} : why;
}

std::string tableHead(std::uint32_t unique) {
    return fixtures::xlsbRecord(kBeginSst, fixtures::xlsbU32(unique) + fixtures::xlsbU32(unique));
}

// CJK text that compresses about as well as real text does: a random run of
// ideographs, repeated to the length asked.
std::string cjkText(std::mt19937& random, std::uint32_t length) {
    constexpr std::uint32_t kRun = 48;
    std::uniform_int_distribution<std::uint32_t> ideograph(0x4E00, 0x9FA5);
    std::string run;
    for (std::uint32_t i = 0; i < std::min(kRun, length); ++i) {
        const std::uint32_t c = ideograph(random);
        run += static_cast<char>(0xE0 | (c >> 12));
        run += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        run += static_cast<char>(0x80 | (c & 0x3F));
    }
    std::string text;
    text.reserve(3ull * length);
    while (text.size() < 3ull * length) text += run;
    text.resize(3ull * length);
    return text;
}

}  // namespace

WriteError writeEmptyStringsXls(const std::filesystem::path& path, const std::string& keyword,
                                std::uint32_t emptyCount) {
    biff::Book book;
    book.sheets.push_back({"Sheet1", 0, 0, {biff::labelSst(0, 0, 0), biff::labelSst(1, 0, emptyCount)}});
    book.afterSheets = sstRecords(emptyCount, keyword);
    return writeFile(path, biff::writeCompound(biff::writeStream(book)));
}

WriteError writeEmptyStringsXlsb(const std::filesystem::path& path, const std::string& keyword,
                                 std::uint32_t emptyCount) {
    // Identical items would compress beyond any ratio a reader accepts from a zip
    // member; about one in eight carries a formatting run in one of eight fonts, as
    // a formatted but empty cell leaves behind, which keeps the ratio near 35:1.
    std::vector<std::string> items{sstItem("")};
    for (std::uint16_t font = 0; font < 8; ++font)
        // Rich-text flag, no characters, one run: from character 0 in this font.
        items.push_back(fixtures::xlsbRecord(kSstItem, std::string(1, '\x01') + fixtures::xlsbU32(0) +
                                                           fixtures::xlsbU32(1) + u16(0) + u16(font)));
    std::mt19937 random(20261216);
    std::uniform_int_distribution<std::size_t> pick(0, 63);
    std::string part = tableHead(emptyCount + 1);
    part.reserve(part.size() + items.back().size() * emptyCount + 64);
    for (std::uint32_t i = 0; i < emptyCount; ++i) {
        const std::size_t k = pick(random);
        part += items[k < items.size() - 1 ? k + 1 : 0];
    }
    part += sstItem(keyword) + fixtures::xlsbRecord(kEndSst, {});
    return writeWithTable(path, 2, std::move(part), emptyCount);
}

WriteError writeLongStringsXlsb(const std::filesystem::path& path, const std::string& keyword,
                                std::uint32_t count, std::uint32_t length) {
    std::mt19937 random(20261216);
    std::string part = tableHead(count + 1);
    part.reserve(part.size() + (2ull * length + 16) * count + 64);
    for (std::uint32_t i = 0; i < count; ++i) part += sstItem(cjkText(random, length));
    part += sstItem(keyword) + fixtures::xlsbRecord(kEndSst, {});
    return writeWithTable(path, count + 1, std::move(part));
}

}  // namespace veskaro::bench
