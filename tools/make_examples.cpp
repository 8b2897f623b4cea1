// Writes the example workbooks bundled in examples/. The content is fixed, so
// running it again reproduces the committed files byte for byte.
#include <filesystem>
#include <iostream>
#include <string>

#include "tools/examples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_examples <output folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << folder.string() << ": " << ec.message() << '\n';
        return 1;
    }
    using Writer = bool (*)(const std::filesystem::path&, std::string&);
    const Writer writers[] = {veskaro::fixtures::writeInvoiceExample, veskaro::fixtures::writeBudgetExample,
                              veskaro::fixtures::writeJapaneseInvoiceExample,
                              veskaro::fixtures::writeSalesReportExample};
    int failures = 0;
    for (Writer write : writers) {
        std::string error;
        if (!write(folder, error)) {
            std::cerr << error << '\n';
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
