#pragma once
// What a text (.xlsx) and a binary (.xlsb) package book share: the archive, the
// sheets tied to their parts, the shared strings read once, and the shapes. A format
// says only how its workbook, shared-strings, sheet and comments parts are read.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/book/cell_formats.h"
#include "automation/book/reader_opening.h"
#include "automation/package/package_shapes.h"
#include "automation/package/package_sheets.h"
#include "automation/package/part_source.h"
#include "automation/package/workbook_sheet.h"
#include "automation/xml/sax_parser.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::package {

class PackageBook : public BookReader {
public:
    const std::vector<SheetEntry>& sheets() const final { return sheets_.entries(); }
    Result<const SharedStrings*> sharedStrings() final;
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) final;
    std::size_t cellSource(std::size_t sheet) const final { return sheets_.cellSource(sheet); }
    SheetShapes shapes(std::size_t sheet) final;

protected:
    explicit PackageBook(zip::ZipArchive archive);

    // Reads the sheet list of `mainPart` (empty when the package names none) and ties
    // the sheets to their parts; nothing more.
    Result<void> readStructure(std::string mainPart);

    // The format's part readers: once per book or per sheet, never per cell.
    virtual Result<std::vector<WorkbookSheet>> readWorkbookPart(const PartSource& part) = 0;
    virtual Result<SharedStrings> readSharedStringsPart(const PartSource& part) = 0;
    virtual Result<CellFormats> readStylesPart(const PartSource& part) = 0;
    virtual Result<void> scanCellPart(const PartSource& part, const CellFormats& formats, CellVisitor& visitor) = 0;
    virtual Result<void> readCommentsPart(const zip::Entry& part, std::vector<ShapeEntry>& out) = 0;

    const zip::ZipArchive& archive() const { return archive_; }
    xml::SaxParser& parser() { return parser_; }
    // What the workbook part says serial dates count from; set while it is read.
    void setDateSystem(DateSystem dates) { dates_ = dates; }

private:
    void noteUnlistedSheets(const std::string& workbookPart, const std::vector<WorkbookSheet>& listed,
                            const std::vector<Relationship>& rels);
    const CellFormats& cellFormats();

    zip::ZipArchive archive_;
    xml::SaxParser parser_;
    PackageSheets sheets_;
    std::optional<Result<SharedStrings>> sharedStrings_;
    DateSystem dates_ = DateSystem::From1900;
    std::optional<CellFormats> formats_;
    PackageShapes shapes_;
};

// A book of type `Book` (a PackageBook made from the archive, with a
// `Result<void> open()` that reads its structure), or why it cannot be opened.
template <class Book>
ReaderOpening openPackageBook(zip::ZipArchive archive) {
    std::unique_ptr<Book> book(new Book(std::move(archive)));
    if (auto status = book->open(); !status) return ReaderOpening::refused(OpenProblem::Damaged, status.error());
    ReaderOpening out;
    out.reader = std::move(book);
    return out;
}

}  // namespace veskaro::automation::package
