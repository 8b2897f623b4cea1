#pragma once
// Decides what kind of file a workbook path holds from its bytes, never its name:
// users rename files, and an encrypted .xlsx is a compound file, not a zip.
#include <cstddef>
#include <span>
#include <string>

#include "automation/book/read_error.h"

namespace veskaro::automation::cfb {
class CompoundFile;
}

namespace veskaro::automation {

enum class BookFormat {
    Ooxml,           // zip package (.xlsx, .xlsm, .xlsb)
    EncryptedOoxml,  // compound file wrapping an encrypted package
    LegacyXls,       // compound file with a BIFF Workbook/Book stream
    OtherCompound,   // compound file that is neither
    OldBiff,         // a single BIFF2/3/4 stream (Excel 2.x to 4.0), no container
    BiffStream,      // a bare BIFF5/7 or BIFF8 workbook stream, no container
    Empty,           // zero bytes
    NotWorkbook,
};

// How many leading bytes sniffHead needs to tell every format apart.
inline constexpr std::size_t kSniffHeadSize = 8;

// From the first bytes alone; a compound file comes out OtherCompound because only
// its directory can say more.
BookFormat sniffHead(std::span<const unsigned char> firstBytes);

// Reads the compound-file directory when there is one; an unreadable directory is
// the ReadError, as is a file that cannot be read at all.
Result<BookFormat> sniffFile(const std::string& path);

// What a compound file holds, from its root streams.
BookFormat classifyCompound(const cfb::CompoundFile& file);

const char* formatName(BookFormat format);

}  // namespace veskaro::automation
