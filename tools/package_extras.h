#pragma once
// What the installed libxlsxwriter (1.1.4) cannot write, added to a package it has
// saved: text boxes, very hidden sheets, the macro-enabled workbook type of .xlsm and the
// 1904 date system.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/textbox_drawing.h"

namespace veskaro::fixtures {

struct PackageExtras {
    std::vector<TextBox> textBoxes;
    // Positions in the tab order, from 0, of sheets that were saved hidden.
    std::vector<int> veryHiddenSheets;
    // Excel refuses an .xlsm whose workbook part has the plain .xlsx type.
    bool macroEnabled = false;
    // Serial dates counting from 1904 (workbookPr's date1904).
    bool date1904 = false;

    bool empty() const { return textBoxes.empty() && veryHiddenSheets.empty() && !macroEnabled && !date1904; }
};

// 2026-01-01T00:00:00Z, set as the creation time of every generated workbook so
// that saving the same content again gives the same bytes.
inline constexpr std::time_t kFixedCreationTime = 1767225600;

// Whether the file name asks for a macro-enabled workbook (".xlsm", any case).
bool isXlsmName(const std::filesystem::path& file);

// False with the reason in `error` when the package is not shaped as expected.
bool addPackageExtras(const std::filesystem::path& package, const PackageExtras& extras, std::string& error);

}  // namespace veskaro::fixtures
