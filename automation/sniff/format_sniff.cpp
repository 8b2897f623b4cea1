#include "automation/sniff/format_sniff.h"

#include <algorithm>
#include <array>

#include "automation/cfb/byte_source.h"
#include "automation/cfb/cfb_header.h"
#include "automation/cfb/compound_file.h"

namespace veskaro::automation {
namespace {

bool startsWith(std::span<const unsigned char> bytes, std::span<const unsigned char> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// Before workbooks became compound files, a sheet (or a BIFF4 workbook) was one bare
// BIFF stream that opens with a BOF record of type 0x0009, 0x0209 or 0x0409 and a
// payload of a few bytes.
bool isOldBiffStart(std::span<const unsigned char> bytes) {
    if (bytes.size() < 4 || bytes[0] != 0x09) return false;
    const unsigned version = bytes[1];
    const unsigned length = bytes[2] | (bytes[3] << 8);
    return (version == 0x00 || version == 0x02 || version == 0x04) && length >= 4 &&
           length <= 16;
}

// A BIFF5/7 or BIFF8 workbook stream saved without its compound file: it opens with
// the workbook globals' BOF (type 0x0809, version 0x0500 or 0x0600, substream 0x0005),
// whose payload is 8 bytes in BIFF5/7 and 16 in BIFF8.
bool isBareBiffStream(std::span<const unsigned char> bytes) {
    if (bytes.size() < 8 || bytes[0] != 0x09 || bytes[1] != 0x08) return false;
    const unsigned length = bytes[2] | (bytes[3] << 8);
    const unsigned version = bytes[4] | (bytes[5] << 8);
    const unsigned substream = bytes[6] | (bytes[7] << 8);
    return length >= 8 && length <= 20 && (version == 0x0500 || version == 0x0600) && substream == 0x0005;
}

}  // namespace

// Only root streams count: a Workbook stream inside an embedded object's storage
// does not make a document a workbook.
BookFormat classifyCompound(const cfb::CompoundFile& file) {
    if (file.findRootStream("EncryptionInfo") && file.findRootStream("EncryptedPackage"))
        return BookFormat::EncryptedOoxml;
    if (file.findRootStream("Workbook") || file.findRootStream("Book")) return BookFormat::LegacyXls;
    return BookFormat::OtherCompound;
}

BookFormat sniffHead(std::span<const unsigned char> firstBytes) {
    static constexpr std::array<unsigned char, 4> zipEntry = {'P', 'K', 3, 4};
    static constexpr std::array<unsigned char, 4> emptyZip = {'P', 'K', 5, 6};
    if (firstBytes.empty()) return BookFormat::Empty;
    if (startsWith(firstBytes, zipEntry) || startsWith(firstBytes, emptyZip)) return BookFormat::Ooxml;
    if (startsWith(firstBytes, cfb::kCompoundMagic)) return BookFormat::OtherCompound;
    if (isOldBiffStart(firstBytes)) return BookFormat::OldBiff;
    if (isBareBiffStream(firstBytes)) return BookFormat::BiffStream;
    return BookFormat::NotWorkbook;
}

Result<BookFormat> sniffFile(const std::string& path) {
    auto source = cfb::openFileSource(path);
    if (!source) return readError("file", 0, "a readable file");
    std::array<unsigned char, kSniffHeadSize> head{};
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(head.size(), source->size()));
    if (source->read(0, head.data(), want) != want) return readError("file", 0, "a readable file");
    const BookFormat format = sniffHead(std::span<const unsigned char>(head.data(), want));
    if (format != BookFormat::OtherCompound) return format;
    auto file = cfb::CompoundFile::open(std::move(source));
    if (!file) return file.error();
    return classifyCompound(file.value());
}

const char* formatName(BookFormat format) {
    switch (format) {
        case BookFormat::Ooxml: return "Ooxml";
        case BookFormat::EncryptedOoxml: return "EncryptedOoxml";
        case BookFormat::LegacyXls: return "LegacyXls";
        case BookFormat::OtherCompound: return "OtherCompound";
        case BookFormat::OldBiff: return "OldBiff";
        case BookFormat::BiffStream: return "BiffStream";
        case BookFormat::Empty: return "Empty";
        case BookFormat::NotWorkbook: return "NotWorkbook";
    }
    return "?";
}

}  // namespace veskaro::automation
