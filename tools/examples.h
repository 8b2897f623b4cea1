#pragma once
// The example workbooks bundled in examples/, each written into `folder` under its
// fixed file name. False with the reason in `error`.
#include <filesystem>
#include <string>

namespace veskaro::fixtures {

bool writeInvoiceExample(const std::filesystem::path& folder, std::string& error);
bool writeBudgetExample(const std::filesystem::path& folder, std::string& error);
bool writeJapaneseInvoiceExample(const std::filesystem::path& folder, std::string& error);
bool writeSalesReportExample(const std::filesystem::path& folder, std::string& error);

// Cached formula results are rounded the way the formulas round them.
inline double roundTo(double value, int decimals) {
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return static_cast<double>(static_cast<long long>(value * scale + (value < 0 ? -0.5 : 0.5))) / scale;
}

}  // namespace veskaro::fixtures
