// libFuzzer entry: any bytes opened as a compound file, every stream read under a
// cap. Findings are crashes, hangs, sanitizer reports and reads past the caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "automation/cfb/compound_file.h"
#include "automation/sniff/format_sniff.h"

namespace {

constexpr std::size_t kStreamCap = 16u << 20;
constexpr std::uint64_t kTotalCap = 64u << 20;  // keeps a directory of many big streams quick

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veskaro::automation;
    (void)sniffHead(std::span<const unsigned char>(data, size));
    auto file = cfb::CompoundFile::openBytes(std::vector<unsigned char>(data, data + size));
    if (!file) return 0;
    (void)file->findRootStream("Workbook");
    (void)file->children(0);
    std::uint64_t total = 0;
    for (const cfb::DirEntry& e : file->entries()) {
        if (e.type != cfb::kStreamEntry && e.type != cfb::kRootEntry) continue;
        if (total > kTotalCap) break;
        auto stream = file->readStream(e, kStreamCap);
        if (!stream) continue;
        // A stream can never be longer than its entry says, nor than the input.
        if (stream.value().size() > e.size || stream.value().size() > size) std::abort();
        total += stream.value().size();
    }
    return 0;
}
