// libFuzzer entry: any bytes split into BIFF records (type, length, payload) as one
// sheet substream, its drawing objects read as BIFF8 and as BIFF5/7. Findings are
// crashes, hangs, sanitizer reports and results out of proportion to the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "automation/book/limits.h"
#include "automation/xls/sheet_objects.h"

namespace {

using veskaro::automation::xls::BiffRecord;

std::vector<BiffRecord> records(const std::uint8_t* data, std::size_t size) {
    std::vector<BiffRecord> out;
    std::size_t at = 0;
    while (size - at >= 4) {
        const auto type = static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8));
        std::size_t length = static_cast<std::size_t>(data[at + 2] | (data[at + 3] << 8));
        if (length > size - at - 4) length = size - at - 4;  // the last record takes what is left
        out.push_back(BiffRecord{type, std::span<const unsigned char>(data + at + 4, length), at, {}});
        at += 4 + length;
    }
    return out;
}

// Each byte as one character, like a single-byte code page.
std::string latin1(std::span<const unsigned char> bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    const auto sheet = records(data, size);
    for (const bool biff8 : {true, false}) {
        const auto objects = xls::readSheetObjects(sheet, biff8, latin1);
        if (objects.shapes.size() > veskaro::automation::kMaxShapes) std::abort();
        // Every object comes from an OBJ or NOTE record of at least 4 bytes' header.
        if (objects.shapes.size() > sheet.size()) std::abort();
        for (const ShapeEntry& shape : objects.shapes)
            if (shape.text.size() > veskaro::automation::kMaxTextBytes || shape.name.size() > veskaro::automation::kMaxTextBytes) std::abort();
    }
    return 0;
}
