#pragma once
// Shared plumbing for the bundled example workbooks: fixed document properties so
// the files are byte-for-byte reproducible, the few formats they share, and cell
// writes addressed the way a reader of the code sees them in Excel ("B4").
#include <xlsxwriter.h>

#include <filesystem>
#include <string>

#include "tools/package_extras.h"

namespace veskaro::fixtures {

struct ExampleFormats {
    lxw_format* title = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* header = nullptr;
    lxw_format* money = nullptr;
    lxw_format* moneyBold = nullptr;
    lxw_format* yen = nullptr;
    lxw_format* yenBold = nullptr;
    lxw_format* date = nullptr;
    lxw_format* percent = nullptr;
};

class ExampleBook {
public:
    ExampleBook(const std::filesystem::path& file, const char* title);
    ~ExampleBook();
    ExampleBook(const ExampleBook&) = delete;
    ExampleBook& operator=(const ExampleBook&) = delete;

    lxw_workbook* workbook() const { return workbook_; }
    const ExampleFormats& formats() const { return formats_; }
    // Saves the file; false with the reason in `error`.
    bool save(const PackageExtras& extras, std::string& error);

private:
    std::filesystem::path file_;
    std::string title_;
    lxw_doc_properties properties_{};
    lxw_workbook* workbook_ = nullptr;
    ExampleFormats formats_;
};

class ExampleSheet {
public:
    explicit ExampleSheet(lxw_worksheet* sheet) : sheet_(sheet) {}
    lxw_worksheet* get() const { return sheet_; }

    void text(const char* cell, const char* value, lxw_format* format = nullptr);
    void number(const char* cell, double value, lxw_format* format = nullptr);
    // The cached result is what a reader sees without recalculating.
    void formula(const char* cell, const char* formula, double cached, lxw_format* format = nullptr);
    void date(const char* cell, int year, int month, int day, lxw_format* format);
    void widths(const char* columns, double width);

private:
    lxw_worksheet* sheet_;
};

}  // namespace veskaro::fixtures
