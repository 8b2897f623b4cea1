#pragma once
// A spreadsheet package (.xlsx, .xlsm, strict or transitional) read through its
// relationships.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/xml/sax_parser.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::ooxml {

class OoxmlBook : public BookReader {
public:
    // Reads the package relationships and the sheet list; nothing more.
    static Result<std::unique_ptr<OoxmlBook>> open(zip::ZipArchive archive);

    const std::vector<SheetEntry>& sheets() const override { return sheets_; }
    Result<const std::vector<std::string>*> sharedStrings() override;
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override;
    Result<std::vector<ShapeEntry>> shapes(std::size_t sheet) override;

private:
    explicit OoxmlBook(zip::ZipArchive archive) : archive_(std::move(archive)) {}
    Result<void> readStructure();
    Result<const zip::Entry*> sheetPart(std::size_t sheet) const;

    zip::ZipArchive archive_;
    xml::SaxParser parser_;
    std::string workbookPart_;
    std::vector<SheetEntry> sheets_;
    std::vector<std::string> sheetParts_;  // empty where the relationship is missing
    std::string sharedStringsPart_;
    std::optional<Result<std::vector<std::string>>> sharedStrings_;
};

}  // namespace veskaro::automation::ooxml
