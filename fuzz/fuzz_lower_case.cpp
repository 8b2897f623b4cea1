// Lowering for matching takes any bytes a workbook holds: the ASCII words path must
// give what lowering each code point on its own gives, at every alignment, and
// lowering what was lowered must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "text/lower_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::text;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string plain, fast, again;
    AppendLowerEachCodePoint(text, plain);
    for (std::size_t skip = 0; skip < 8 && skip <= size; ++skip) {
        std::string tail;
        AppendLowerEachCodePoint(text.substr(skip), tail);
        LowerInto(text.substr(skip), fast);
        if (fast != tail) {
            std::fprintf(stderr, "the ASCII words path and the code point path disagree after %zu bytes\n", skip);
            std::abort();
        }
    }
    LowerInto(plain, again);
    if (again != plain) {
        std::fprintf(stderr, "lowering lowered text changed it\n");
        std::abort();
    }
    return 0;
}
