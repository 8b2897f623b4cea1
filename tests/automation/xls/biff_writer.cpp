#include "tests/automation/xls/biff_writer.h"

#include <bit>
#include <cstring>

#include "tests/automation/cfb/cfb_writer.h"

namespace veskaro::automation::xls::biff {

Payload& Payload::u8(unsigned v) {
    data.push_back(static_cast<unsigned char>(v));
    return *this;
}
Payload& Payload::u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
Payload& Payload::u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
Payload& Payload::f64(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
}
Payload& Payload::raw(const Bytes& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}
Payload& Payload::raw(std::string_view bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
}
Payload& Payload::utf16(std::u16string_view text) {
    for (char16_t c : text) u16(c);
    return *this;
}
Payload& Payload::unicodeString(std::u16string_view text) {
    bool wide = false;
    for (char16_t c : text) wide |= c > 0xFF;
    u16(static_cast<unsigned>(text.size())).u8(wide ? 1 : 0);
    if (wide) return utf16(text);
    for (char16_t c : text) u8(c);
    return *this;
}

Record bof(bool biff8, std::uint16_t substream) {
    Payload p;
    p.u16(biff8 ? 0x0600 : 0x0500).u16(substream).u16(0x0DBB).u16(0x07CC);
    if (biff8) p.u32(0).u32(0x0006);
    return p.as(0x0809);
}
Record eof() { return Record{0x000A, {}}; }
Record codePage(std::uint16_t number) { return Payload().u16(number).as(0x0042); }
Record filePass() { return Payload().u16(0).u16(0x1234).u16(0x5678).as(0x002F); }  // XOR obfuscation
Record number(unsigned row, unsigned col, double value, unsigned xf) {
    return Payload().u16(row).u16(col).u16(xf).f64(value).as(0x0203);
}
Record rk(unsigned row, unsigned col, std::uint32_t value, unsigned xf) {
    return Payload().u16(row).u16(col).u16(xf).u32(value).as(0x027E);
}
Record labelSst(unsigned row, unsigned col, std::uint32_t index) {
    return Payload().u16(row).u16(col).u16(15).u32(index).as(0x00FD);
}
Record label(unsigned row, unsigned col, std::u16string_view text) {
    return Payload().u16(row).u16(col).u16(15).unicodeString(text).as(0x0204);
}
Record labelBytes(unsigned row, unsigned col, std::string_view bytes) {
    return Payload().u16(row).u16(col).u16(15).u16(static_cast<unsigned>(bytes.size())).raw(bytes).as(0x0204);
}
Record boolErr(unsigned row, unsigned col, unsigned value, bool error) {
    return Payload().u16(row).u16(col).u16(15).u8(value).u8(error ? 1 : 0).as(0x0205);
}
Record formulaNumber(unsigned row, unsigned col, double value, unsigned xf) {
    // Result, options, cache id, then a formula of one token: ptgInt 1.
    return Payload().u16(row).u16(col).u16(xf).f64(value).u16(0).u32(0).u16(3).u8(0x1E).u16(1).as(0x0006);
}
Record formulaResult(unsigned row, unsigned col, unsigned type, unsigned value) {
    return Payload()
        .u16(row).u16(col).u16(15)
        .u8(type).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF)
        .u16(0).u32(0).u16(3).u8(0x1E).u16(1)
        .as(0x0006);
}
Record string(std::u16string_view text) { return Payload().unicodeString(text).as(0x0207); }
Record sst(const std::vector<std::u16string>& strings) {
    Payload p;
    p.u32(static_cast<std::uint32_t>(strings.size())).u32(static_cast<std::uint32_t>(strings.size()));
    for (const auto& s : strings) p.unicodeString(s);
    return p.as(0x00FC);
}

Record format(std::uint16_t id, std::u16string_view code) { return Payload().u16(id).unicodeString(code).as(0x041E); }
Record formatBytes(std::uint16_t id, std::string_view code) {
    return Payload().u16(id).u8(static_cast<unsigned>(code.size())).raw(code).as(0x041E);
}
Record xf(bool biff8, std::uint16_t formatId) {
    // Font and format, then alignment, borders and colours left 0: 20 bytes in BIFF8, 16 before.
    Payload p;
    p.u16(0).u16(formatId).raw(Bytes(biff8 ? 16 : 12, 0));
    return p.as(0x00E0);
}
Record dateMode(bool date1904) { return Payload().u16(date1904 ? 1 : 0).as(0x0022); }

Bytes recordBytes(const Record& r) {
    Payload p;
    p.u16(r.type).u16(static_cast<unsigned>(r.data.size())).raw(r.data);
    return p.data;
}

namespace {

Record boundSheet(const Book& book, const Sheet& sheet, std::uint32_t position) {
    Payload p;
    p.u32(position).u8(sheet.state).u8(sheet.type);
    if (book.biff8) {
        std::u16string wide;
        // Test names are ASCII or given as UTF-8 of BMP characters.
        for (std::size_t i = 0; i < sheet.name.size();) {
            const auto c = static_cast<unsigned char>(sheet.name[i]);
            if (c < 0x80) {
                wide += c;
                i += 1;
            } else if (c < 0xE0) {
                wide += static_cast<char16_t>(((c & 0x1F) << 6) | (sheet.name[i + 1] & 0x3F));
                i += 2;
            } else {
                wide += static_cast<char16_t>(((c & 0x0F) << 12) | ((sheet.name[i + 1] & 0x3F) << 6) |
                                              (sheet.name[i + 2] & 0x3F));
                i += 3;
            }
        }
        Payload name;
        name.unicodeString(wide);
        // ShortXLUnicodeString: the count is one byte.
        name.data.erase(name.data.begin() + 1);
        p.raw(name.data);
    } else {
        p.u8(static_cast<unsigned>(sheet.name.size())).raw(sheet.name);
    }
    return p.as(0x0085);
}

}  // namespace

Bytes writeStream(const Book& book, std::vector<std::uint32_t>* positions) {
    // Lay out once with zero positions to learn the globals' size, then again.
    Bytes globals;
    auto append = [](Bytes& out, const Record& r) {
        const Bytes b = recordBytes(r);
        out.insert(out.end(), b.begin(), b.end());
    };
    std::vector<Bytes> sheetBytes;
    for (const Sheet& s : book.sheets) {
        Bytes b;
        append(b, bof(book.biff8, s.bofType));
        for (const Record& r : s.records) append(b, r);
        append(b, eof());
        sheetBytes.push_back(std::move(b));
    }
    std::size_t globalsSize = 0;
    for (int pass = 0; pass < 2; ++pass) {
        globals.clear();
        append(globals, bof(book.biff8, kGlobals));
        for (const Record& r : book.globals) append(globals, r);
        std::uint32_t at = static_cast<std::uint32_t>(globalsSize);
        if (positions) positions->clear();
        for (std::size_t i = 0; i < book.sheets.size(); ++i) {
            append(globals, boundSheet(book, book.sheets[i], at));
            if (positions) positions->push_back(at);
            at += static_cast<std::uint32_t>(sheetBytes[i].size());
        }
        for (const Record& r : book.afterSheets) append(globals, r);
        append(globals, eof());
        globalsSize = globals.size();
    }
    Bytes out = globals;
    for (const Bytes& b : sheetBytes) out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes writeCompound(const Bytes& stream, const std::string& streamName) {
    return cfb::writer::writeCompound({cfb::writer::Node::stream(streamName, stream)}).bytes;
}

namespace old {

namespace {
// Row and column, then BIFF2's three attribute bytes or a later format index.
Payload cell(unsigned version, unsigned row, unsigned col) {
    Payload p;
    p.u16(row).u16(col);
    if (version == 2) p.u8(0).u8(0).u8(0);
    else p.u16(15);
    return p;
}
std::uint16_t typeOf(unsigned version, std::uint16_t biff2, std::uint16_t later) { return version == 2 ? biff2 : later; }
}  // namespace

Record bof(unsigned version, std::uint16_t substream) {
    Payload p;
    p.u16(version == 2 ? 2 : 0).u16(substream);
    if (version != 2) p.u16(0);
    return p.as(version == 2 ? 0x0009 : version == 3 ? 0x0209 : 0x0409);
}
Record label(unsigned version, unsigned row, unsigned col, std::string_view bytes) {
    Payload p = cell(version, row, col);
    if (version == 2) p.u8(static_cast<unsigned>(bytes.size()));
    else p.u16(static_cast<unsigned>(bytes.size()));
    return p.raw(bytes).as(typeOf(version, 0x0004, 0x0204));
}
Record number(unsigned version, unsigned row, unsigned col, double value) {
    return cell(version, row, col).f64(value).as(typeOf(version, 0x0003, 0x0203));
}
Record integer2(unsigned row, unsigned col, unsigned value) { return cell(2, row, col).u16(value).as(0x0002); }
Record rk(unsigned row, unsigned col, std::uint32_t value) { return cell(3, row, col).u32(value).as(0x027E); }
Record boolErr(unsigned version, unsigned row, unsigned col, unsigned value, bool error) {
    return cell(version, row, col).u8(value).u8(error ? 1 : 0).as(typeOf(version, 0x0005, 0x0205));
}
namespace {
std::uint16_t formulaType(unsigned version) { return version == 2 ? 0x0006 : version == 3 ? 0x0206 : 0x0406; }
// After the result: BIFF2's recalculation byte and 8-bit formula length, or later
// versions' option flags and 16-bit length; then a formula of one token, ptgInt 1.
Payload& formulaTail(unsigned version, Payload& p) {
    if (version == 2) p.u8(0).u8(3);
    else p.u16(0).u16(3);
    return p.u8(0x1E).u16(1);
}
}  // namespace
Record formulaNumber(unsigned version, unsigned row, unsigned col, double value) {
    Payload p = cell(version, row, col).f64(value);
    return formulaTail(version, p).as(formulaType(version));
}
Record formulaResult(unsigned version, unsigned row, unsigned col, unsigned type, unsigned value) {
    Payload p = cell(version, row, col);
    p.u8(type).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF);
    return formulaTail(version, p).as(formulaType(version));
}
Record string(unsigned version, std::string_view bytes) {
    Payload p;
    if (version == 2) p.u8(static_cast<unsigned>(bytes.size()));
    else p.u16(static_cast<unsigned>(bytes.size()));
    return p.raw(bytes).as(typeOf(version, 0x0007, 0x0207));
}
Record note(unsigned row, unsigned col, std::string_view bytes) {
    return Payload().u16(row).u16(col).u16(static_cast<unsigned>(bytes.size())).raw(bytes).as(0x001C);
}
Record boundSheet(std::string_view name) { return Payload().u8(static_cast<unsigned>(name.size())).raw(name).as(0x0085); }
Record sheetHeader(std::uint32_t size, std::string_view name) {
    return Payload().u32(size).u8(static_cast<unsigned>(name.size())).raw(name).as(0x008F);
}

Bytes writeSheet(unsigned version, const std::vector<Record>& records, std::uint16_t substream) {
    Bytes out = recordBytes(bof(version, substream));
    for (const Record& r : records) {
        const Bytes b = recordBytes(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    const Bytes end = recordBytes(eof());
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

Bytes writeWorkbook(const std::vector<Record>& globals, const std::vector<Sheet>& sheets) {
    std::vector<Record> records = globals;
    for (const Sheet& sheet : sheets) records.push_back(boundSheet(sheet.name));
    Bytes out = writeSheet(4, records, kWorkbook);
    out.resize(out.size() - 4);  // the globals' EOF comes after the sheets
    for (const Sheet& sheet : sheets) {
        const Bytes body = writeSheet(4, sheet.records, sheet.bofType);
        const Bytes header = recordBytes(sheetHeader(static_cast<std::uint32_t>(body.size()), sheet.name));
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), body.begin(), body.end());
    }
    const Bytes end = recordBytes(eof());
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

}  // namespace old

}  // namespace veskaro::automation::xls::biff
