// Format codes come from the workbook as written, so any bytes are one: each is judged
// and the judged kind prints a value from the same bytes. Beyond crashes and hangs, a
// text that is not the short ASCII the formula bar shows is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "automation/book/cell_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    if (size < sizeof(double) + 1) return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const DateSystem system = data[sizeof value] & 1 ? DateSystem::From1904 : DateSystem::From1900;
    const std::string_view code(reinterpret_cast<const char*>(data) + sizeof value + 1, size - sizeof value - 1);

    CellFormatsBuilder builder;
    (void)builder.addFormat(164, code);
    (void)builder.addStyle(164);
    (void)builder.addStyle(static_cast<std::uint32_t>(data[0]));
    const CellFormats formats = builder.build(system);
    for (const ValueFormat kind : {formats.of(0), formats.of(1), ValueFormat::Date, ValueFormat::Time, ValueFormat::Percent}) {
        const std::string text = FormulaBarText(value, kind, system);
        if (text.size() > 40) std::abort();
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) std::abort();
    }
    return 0;
}
