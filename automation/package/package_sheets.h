#pragma once
// A package's sheets as its workbook part lists them, tied to their parts through the
// workbook part's relationships. Text and binary packages differ only in how the
// workbook part itself is read.
#include <cstddef>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/package/package_shapes.h"
#include "automation/package/relationships.h"
#include "automation/package/workbook_sheet.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::package {

class PackageSheets {
public:
    // The archive belongs to the book that owns this and outlives it.
    explicit PackageSheets(const zip::ZipArchive& archive) : archive_(archive) {}

    void relate(std::string workbookPart, std::vector<WorkbookSheet> listed, const std::vector<Relationship>& rels);

    const std::vector<SheetEntry>& entries() const { return sheets_; }
    // The shared strings part, nullptr where the workbook relates none.
    const zip::Entry* sharedStringsPart() const;
    // The styles part, nullptr where the workbook relates none.
    const zip::Entry* stylesPart() const;
    // The part whose cells the sheet shows; a chart sheet has none.
    Result<const zip::Entry*> cellPart(std::size_t sheet) const;
    // The sheet's shapes, read through `shapes`; a sheet without a part has none.
    SheetShapes shapesOf(std::size_t sheet, PackageShapes& shapes) const;
    // Sheets that give the same number relate the same part: their cells are the same.
    std::size_t cellSource(std::size_t sheet) const {
        return sheet < cellSources_.size() ? cellSources_[sheet] : sheet;
    }

private:
    Result<const zip::Entry*> part(std::size_t sheet) const;

    const zip::ZipArchive& archive_;
    std::string workbookPart_;
    std::vector<SheetEntry> sheets_;
    std::vector<std::string> parts_;  // as related, empty where the relationship is missing
    std::string sharedStringsPart_;
    std::string stylesPart_;
    std::vector<std::size_t> cellSources_;  // per sheet: the first sheet reading its part
};

}  // namespace veskaro::automation::package
