// Writes the Workbook (or Book) stream of each legacy workbook given into a folder, as
// seeds for fuzz_xls, which reads workbook streams without their compound file; a file
// that is a bare BIFF stream already (Excel 2.x-4.0, or a bare BIFF5/8 one) is copied.
//   xls_seeds OUT_DIR FILE...
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "automation/cfb/compound_file.h"
#include "automation/sniff/format_sniff.h"
#include "automation/xls/xls_book.h"

int main(int argc, char** argv) {
    using namespace veskaro::automation;
    if (argc < 2) {
        std::fprintf(stderr, "usage: xls_seeds OUT_DIR FILE...\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path seed = out / (std::filesystem::path(argv[i]).stem().string() + ".biff");
        const auto format = sniffFile(argv[i]);
        if (format && (format.value() == BookFormat::OldBiff || format.value() == BookFormat::BiffStream)) {
            std::error_code ec;
            if (std::filesystem::copy_file(argv[i], seed, std::filesystem::copy_options::overwrite_existing, ec)) ++written;
            continue;
        }
        auto file = cfb::CompoundFile::openFile(argv[i]);
        if (!file) continue;
        const cfb::DirEntry* entry = file->findRootStream("Workbook");
        if (!entry) entry = file->findRootStream("Book");
        if (!entry) continue;
        auto stream = file->readStream(*entry, veskaro::automation::kMaxWorkbookStream);
        if (!stream) continue;
        std::ofstream(seed, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream->data()), static_cast<std::streamsize>(stream->size()));
        ++written;
    }
    std::printf("%d streams\n", written);
    return 0;
}
