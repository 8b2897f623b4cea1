#pragma once
// A spreadsheet package (.xlsx, .xlsm, strict or transitional) read through its
// relationships.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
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
    std::size_t cellSource(std::size_t sheet) const override;
    SheetShapes shapes(std::size_t sheet) override;

private:
    enum class ShapeKind { Drawing, Vml, Comments };
    struct ShapePart {
        ShapeKind kind;
        const zip::Entry* entry;
    };
    // What a sheet part relates that holds shapes; read once per sheet part.
    struct ShapeRelations {
        std::vector<ShapePart> parts;
        std::optional<ReadError> error;
    };
    // One drawing, VML or comments part, read once however many sheets relate to it;
    // a damaged part keeps the shapes read before the damage.
    struct ShapeGroupRead {
        SharedShapeGroup group;
        std::optional<ReadError> error;
    };

    explicit OoxmlBook(zip::ZipArchive archive) : archive_(std::move(archive)) {}
    Result<void> readStructure();
    Result<const zip::Entry*> sheetPart(std::size_t sheet) const;
    const ShapeRelations& shapeRelations(std::size_t sheet, const zip::Entry& part);
    const ShapeGroupRead& shapeGroup(const ShapePart& part);

    zip::ZipArchive archive_;
    xml::SaxParser parser_;
    std::string workbookPart_;
    std::vector<SheetEntry> sheets_;
    std::vector<std::string> sheetParts_;  // empty where the relationship is missing
    std::string sharedStringsPart_;
    std::optional<Result<std::vector<std::string>>> sharedStrings_;
    std::vector<std::size_t> cellSources_;  // per sheet: the first sheet reading its part
    std::unordered_map<const zip::Entry*, ShapeRelations> shapeRelations_;
    std::unordered_map<const zip::Entry*, ShapeGroupRead> shapeGroups_;
};

}  // namespace veskaro::automation::ooxml
