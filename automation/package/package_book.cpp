#include "automation/package/package_book.h"

#include <algorithm>

#include "automation/package/relationships.h"

namespace veskaro::automation::package {

PackageBook::PackageBook(zip::ZipArchive archive)
    : archive_(std::move(archive)),
      sheets_(archive_),
      shapes_(archive_, parser_,
              [this](const zip::Entry& part, std::vector<ShapeEntry>& out) { return readCommentsPart(part, out); }) {}

Result<void> PackageBook::readStructure(std::string mainPart) {
    const zip::Entry* workbook = mainPart.empty() ? nullptr : archive_.find(mainPart);
    if (!workbook) return readError("_rels/.rels", 0, "a relationship to an existing workbook part");

    auto listed = readWorkbookPart(PartSource::inPackage(archive_, *workbook));
    if (!listed) return listed.error();
    auto rels = readRelationships(archive_, parser_, mainPart);
    if (!rels) return rels.error();
    noteUnlistedSheets(mainPart, listed.value(), rels.value());
    sheets_.relate(std::move(mainPart), std::move(listed.value()), rels.value());
    return {};
}

// A sheet part the workbook relates but lists no sheet for has lost its entry (its
// record's type changed, or a length lie threw the records off): its text would be
// skipped without a word.
void PackageBook::noteUnlistedSheets(const std::string& workbookPart, const std::vector<WorkbookSheet>& listed,
                                     const std::vector<Relationship>& rels) {
    for (const Relationship& rel : rels) {
        if (!typeIs(rel.type, "worksheet") && !typeIs(rel.type, "chartsheet") && !typeIs(rel.type, "dialogsheet") &&
            !typeIs(rel.type, "macrosheet"))
            continue;
        const bool named = std::any_of(listed.begin(), listed.end(),
                                       [&](const WorkbookSheet& sheet) { return sheet.relationshipId == rel.id; });
        if (!named) {
            noteDamage(readError(workbookPart, 0, "a sheet entry for the sheet part " + rel.target));
            return;
        }
    }
}

Result<const SharedStrings*> PackageBook::sharedStrings() {
    if (!sharedStrings_) {
        const zip::Entry* part = sheets_.sharedStringsPart();
        if (part) sharedStrings_.emplace(readSharedStringsPart(PartSource::inPackage(archive_, *part)));
        else sharedStrings_.emplace(SharedStrings{});
    }
    if (!sharedStrings_->ok()) return sharedStrings_->error();
    if (const auto& damage = sharedStrings_->value().damage()) noteDamage(*damage);
    return &sharedStrings_->value();
}

Result<void> PackageBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    auto part = sheets_.cellPart(sheet);
    if (!part) return part.error();
    return scanCellPart(PartSource::inPackage(archive_, *part.value()), cellFormats(), visitor);
}

// Styles that cannot be read lose only the dates' and percentages' formula-bar texts:
// the cells are still found by their numbers, and the loss is reported.
const CellFormats& PackageBook::cellFormats() {
    if (!formats_) {
        const zip::Entry* part = sheets_.stylesPart();
        auto read = part ? readStylesPart(PartSource::inPackage(archive_, *part)) : Result<CellFormats>(CellFormats{});
        if (read) {
            formats_.emplace(std::move(read.value()));
        } else {
            noteDamage(read.error());
            formats_.emplace();
        }
        formats_->dates = dates_;
    }
    return *formats_;
}

SheetShapes PackageBook::shapes(std::size_t sheet) { return sheets_.shapesOf(sheet, shapes_); }

}  // namespace veskaro::automation::package
