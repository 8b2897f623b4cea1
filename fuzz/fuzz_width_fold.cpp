// Width folding takes any bytes a workbook or a keyword holds: it must never fail,
// and folding what was folded must change nothing (keywords and cell texts are
// folded once each, and must meet in one form).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/width_fold.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::text;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string once = WidthFold(text);
    if (WidthFold(once) != once) {
        std::fprintf(stderr, "folding folded text changed it\n");
        std::abort();
    }
    return 0;
}
