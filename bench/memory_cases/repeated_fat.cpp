/*
 * Builds a small valid compound file in memory, then rewrites its header and appends DIFAT sectors
 * so that its single FAT sector is listed over and over. The stream's own chain stays intact, so
 * the planted keyword remains reachable. The DIFAT sectors go directly after the image, and only
 * then is the file grown to full length on disk.
 */
#include <fstream>
#include <system_error>

#include "bench/memory_cases/cases.h"
#include "tests/automation/cfb/cfb_writer.h"
#include "tests/automation/xls/biff_writer.h"

namespace veskaro::bench {
namespace {

namespace biff = automation::xls::biff;
namespace cfbw = automation::cfb::writer;

// The last of a DIFAT sector's 128 numbers links to the next one, leaving 127 for FAT sectors.
constexpr std::uint32_t kSector = 512, kPerDifat = kSector / 4 - 1, kHeaderSlots = 109;
constexpr std::uint32_t kDifatMark = 0xFFFFFFFC, kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;

// A sound workbook stream, big enough for ordinary sectors: a stream under the mini
// stream cutoff would live in the mini stream and leave the FAT's own chains untried.
biff::Bytes workbookStream(const std::string& keyword) {
    // 300 number records of 18 bytes each make 5,400 bytes, past the 4,096-byte cutoff.
    biff::Sheet sheet{"Sheet1", 0, 0, {}};
    for (unsigned row = 0; row < 300; ++row) sheet.records.push_back(biff::number(row, 1, row * 1.5));
    std::u16string text(keyword.begin(), keyword.end());  // the keyword is ASCII
    sheet.records.push_back(biff::label(300, 0, text));
    biff::Book book;
    book.sheets.push_back(std::move(sheet));
    return biff::writeStream(book);
}

void put32(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

WriteError writeRepeatedFatXls(const std::filesystem::path& path, const std::string& keyword,
                               std::uint64_t fileSize, std::uint32_t fatRepeats) {
    cfbw::Image img = cfbw::writeCompound({cfbw::Node::stream("Workbook", workbookStream(keyword))},
                                          {.version = 3, .interleave = false});
    // The repeats all name one sector, so the image must need exactly one, and whole sectors keep
    // the appended ones aligned.
    if (img.fatSectors.size() != 1 || img.bytes.size() % kSector != 0)
        return "the sound compound file has " + std::to_string(img.fatSectors.size()) + " FAT sectors, not 1";
    const std::uint32_t fat = img.fatSectors.front();
    // The header fills the first 512 bytes and has no sector number: an image of 6,656 bytes ends
    // with sector 11, so the next is 12.
    const auto firstDifat = static_cast<std::uint32_t>(img.bytes.size() / kSector - 1);
    // Rounds up: 4,194,000 repeats leave 4,193,891 after the header's 109, which take 33,023
    // sectors.
    const std::uint32_t difatCount = fatRepeats <= kHeaderSlots ? 0 : (fatRepeats - kHeaderSlots + kPerDifat - 1) / kPerDifat;
    const std::uint64_t sectors = fileSize / kSector - 1;
    if (fatRepeats > sectors || firstDifat + difatCount > sectors)
        return "a file of " + std::to_string(fileSize) + " bytes cannot hold " + std::to_string(fatRepeats) +
               " FAT sector numbers";

    img.put32(44, fatRepeats);
    img.put32(68, difatCount ? firstDifat : kEnd);
    img.put32(72, difatCount);
    for (std::uint32_t i = 0; i < kHeaderSlots; ++i) img.put32(76 + 4 * i, i < fatRepeats ? fat : kFree);
    // The one FAT sector maps the first 128 sectors: the DIFAT sectors among them are marked.
    for (std::uint32_t s = firstDifat; s < kSector / 4 && s < firstDifat + difatCount; ++s)
        img.put32(img.fatEntryOffset(s), kDifatMark);

    std::vector<unsigned char>& bytes = img.bytes;
    std::uint64_t left = fatRepeats > kHeaderSlots ? fatRepeats - kHeaderSlots : 0;
    for (std::uint32_t d = 0; d < difatCount; ++d) {
        const std::size_t base = bytes.size();
        // Filling with 0xFF makes unused slots read as kFree, such as the last 30 in that example.
        bytes.resize(base + kSector, 0xFF);
        for (std::uint32_t j = 0; j < kPerDifat && left > 0; ++j, --left) put32(bytes, base + 4 * j, fat);
        put32(bytes, base + 4 * kPerDifat, d + 1 < difatCount ? firstDifat + d + 1 : kEnd);
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing first flushes the buffer, so the check below also catches a late write failure.
    out.close();
    if (!out) return "cannot write " + path.string();
    // Growing the file leaves a hole: the sectors past the DIFAT cost no disk.
    std::error_code ec;
    std::filesystem::resize_file(path, fileSize, ec);
    if (ec) return "cannot grow " + path.string() + ": " + ec.message();
    return {};
}

}  // namespace veskaro::bench
