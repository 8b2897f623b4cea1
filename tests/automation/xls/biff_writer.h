#pragma once
// Test-only writer of BIFF5/7 and BIFF8 workbook streams: records laid out as a
// writer would, sheet positions filled in, so a test states only what it checks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veskaro::automation::xls::biff {

using Bytes = std::vector<unsigned char>;

struct Record {
    std::uint16_t type = 0;
    Bytes data;
};

// Builds a payload field by field, little-endian.
class Payload {
public:
    Payload& u8(unsigned v);
    Payload& u16(unsigned v);
    Payload& u32(std::uint32_t v);
    Payload& f64(double v);
    Payload& raw(const Bytes& bytes);
    Payload& raw(std::string_view bytes);
    // 16-bit characters, as BIFF8 stores a string with its high-byte flag set.
    Payload& utf16(std::u16string_view text);
    Payload& latin1(std::string_view bytes) { return raw(bytes); }
    // XLUnicodeString: 16-bit count, flag byte, characters (8-bit when every one fits).
    Payload& unicodeString(std::u16string_view text);
    Record as(std::uint16_t type) const { return Record{type, data}; }

    Bytes data;
};

constexpr std::uint16_t kGlobals = 0x0005, kWorksheet = 0x0010, kChart = 0x0020, kMacro = 0x0040;

Record bof(bool biff8, std::uint16_t substream);
Record eof();
Record codePage(std::uint16_t number);
Record filePass();
// Cells name their style (XF) by index; 15 is the default cell style of real writers.
Record number(unsigned row, unsigned col, double value, unsigned xf = 15);
Record rk(unsigned row, unsigned col, std::uint32_t rk, unsigned xf = 15);
Record labelSst(unsigned row, unsigned col, std::uint32_t index);
Record label(unsigned row, unsigned col, std::u16string_view text);  // BIFF8
Record labelBytes(unsigned row, unsigned col, std::string_view bytes);  // BIFF5/7, code-page bytes
Record boolErr(unsigned row, unsigned col, unsigned value, bool error);
// A FORMULA whose cached result is a double.
Record formulaNumber(unsigned row, unsigned col, double value, unsigned xf = 15);
// A FORMULA whose cached result is not a double: type 0 string (a STRING follows),
// 1 boolean, 2 error, 3 empty string; `value` is the boolean or error code.
Record formulaResult(unsigned row, unsigned col, unsigned type, unsigned value = 0);
Record string(std::u16string_view text);  // BIFF8 STRING
// SST holding whole strings, none split.
Record sst(const std::vector<std::u16string>& strings);
// Number formats and cell styles of the globals: FORMAT (BIFF8 a Unicode code, BIFF5/7
// code-page bytes), XF naming a format, DATEMODE (1904 when set).
Record format(std::uint16_t id, std::u16string_view code);
Record formatBytes(std::uint16_t id, std::string_view code);
Record xf(bool biff8, std::uint16_t formatId);
Record dateMode(bool date1904);

struct Sheet {
    std::string name;        // BIFF8: written as UTF-16; BIFF5: these bytes as they are
    unsigned state = 0;      // 0 visible, 1 hidden, 2 very hidden
    unsigned type = 0;       // BOUNDSHEET dt: 0 worksheet or dialog, 1 macro, 2 chart, 6 module
    std::vector<Record> records;  // between the sheet's BOF and EOF
    std::uint16_t bofType = kWorksheet;
};

struct Book {
    bool biff8 = true;
    std::vector<Record> globals;  // between the globals' BOF and the sheet list
    std::vector<Record> afterSheets;  // after the sheet list (the SST goes here)
    std::vector<Sheet> sheets;
};

Bytes recordBytes(const Record& r);
// The workbook stream; `positions` receives where each sheet's BOF landed.
Bytes writeStream(const Book& book, std::vector<std::uint32_t>* positions = nullptr);
// The stream in a compound file under `streamName`.
Bytes writeCompound(const Bytes& stream, const std::string& streamName = "Workbook");

// BIFF2, BIFF3 and BIFF4: single-stream files of one sheet, and BIFF4 workbooks.
// Texts are code-page bytes; BIFF2 cells carry 3 attribute bytes where later ones
// carry a format index.
namespace old {

constexpr std::uint16_t kWorkbook = 0x0100;  // a BIFF4 workbook's globals

Record bof(unsigned version, std::uint16_t substream = kWorksheet);
Record label(unsigned version, unsigned row, unsigned col, std::string_view bytes);
Record number(unsigned version, unsigned row, unsigned col, double value);
Record integer2(unsigned row, unsigned col, unsigned value);
Record rk(unsigned row, unsigned col, std::uint32_t rk);
Record boolErr(unsigned version, unsigned row, unsigned col, unsigned value, bool error);
Record formulaNumber(unsigned version, unsigned row, unsigned col, double value);
// A cached result that is not a double: 0 string (a STRING follows), 1 boolean, 2 error.
Record formulaResult(unsigned version, unsigned row, unsigned col, unsigned type, unsigned value = 0);
Record string(unsigned version, std::string_view bytes);
Record note(unsigned row, unsigned col, std::string_view bytes);
Record boundSheet(std::string_view name);                          // names a BIFF4 workbook's sheet
Record sheetHeader(std::uint32_t size, std::string_view name);     // stands before the sheet's BOF

// BOF, the records, EOF.
Bytes writeSheet(unsigned version, const std::vector<Record>& records, std::uint16_t substream = kWorksheet);

struct Sheet {
    std::string name;
    std::vector<Record> records;
    std::uint16_t bofType = kWorksheet;
};
// The globals' records, a BOUNDSHEET per sheet, then each sheet after its SHEETHDR.
Bytes writeWorkbook(const std::vector<Record>& globals, const std::vector<Sheet>& sheets);

}  // namespace old

}  // namespace veskaro::automation::xls::biff
