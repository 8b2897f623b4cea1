#include "automation/ooxml/ooxml_book.h"

#include "automation/ooxml/parts.h"
#include "automation/ooxml/relationships.h"
#include "automation/ooxml/workbook_part.h"

namespace veskaro::automation::ooxml {

OoxmlBook::OoxmlBook(zip::ZipArchive archive)
    : archive_(std::move(archive)),
      sheets_(archive_),
      shapes_(archive_, parser_, [this](const zip::Entry& part, std::vector<ShapeEntry>& out) {
          return readComments(parser_, PartSource::inPackage(archive_, part), out);
      }) {}

Result<std::unique_ptr<OoxmlBook>> OoxmlBook::open(zip::ZipArchive archive) {
    std::unique_ptr<OoxmlBook> book(new OoxmlBook(std::move(archive)));
    if (auto status = book->readStructure(); !status) return status.error();
    return book;
}

Result<void> OoxmlBook::readStructure() {
    auto mainPart = mainPartOf(archive_, parser_);
    if (!mainPart) return mainPart.error();
    const zip::Entry* workbook = mainPart->empty() ? nullptr : archive_.find(mainPart.value());
    if (!workbook) return readError("_rels/.rels", 0, "a relationship to an existing workbook part");

    auto listed = readWorkbookSheets(parser_, PartSource::inPackage(archive_, *workbook));
    if (!listed) return listed.error();
    auto rels = readRelationships(archive_, parser_, mainPart.value());
    if (!rels) return rels.error();
    sheets_.relate(std::move(mainPart.value()), std::move(listed.value()), rels.value());
    return {};
}

Result<const std::vector<std::string>*> OoxmlBook::sharedStrings() {
    if (!sharedStrings_) {
        const zip::Entry* part = sheets_.sharedStringsPart();
        if (part) sharedStrings_.emplace(readSharedStrings(parser_, PartSource::inPackage(archive_, *part)));
        else sharedStrings_.emplace(std::vector<std::string>{});
    }
    if (!sharedStrings_->ok()) return sharedStrings_->error();
    return &sharedStrings_->value();
}

Result<void> OoxmlBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    auto part = sheets_.cellPart(sheet);
    if (!part) return part.error();
    return scanSheetCells(parser_, PartSource::inPackage(archive_, *part.value()), visitor);
}

SheetShapes OoxmlBook::shapes(std::size_t sheet) { return sheets_.shapesOf(sheet, shapes_); }

}  // namespace veskaro::automation::ooxml
