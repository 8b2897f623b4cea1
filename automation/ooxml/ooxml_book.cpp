#include "automation/ooxml/ooxml_book.h"

#include <unordered_map>
#include <unordered_set>

#include "automation/ooxml/parts.h"
#include "automation/ooxml/relationships.h"
#include "automation/ooxml/workbook_part.h"

namespace veskaro::automation::ooxml {

namespace {

std::optional<SheetKind> sheetKindOf(std::string_view type) {
    if (typeIs(type, "worksheet")) return SheetKind::Worksheet;
    if (typeIs(type, "chartsheet")) return SheetKind::Chartsheet;
    if (typeIs(type, "dialogsheet")) return SheetKind::Dialogsheet;
    if (typeIs(type, "xlMacrosheet") || typeIs(type, "xlIntlMacrosheet")) return SheetKind::Macrosheet;
    return std::nullopt;
}

}  // namespace

Result<std::unique_ptr<OoxmlBook>> OoxmlBook::open(zip::ZipArchive archive) {
    std::unique_ptr<OoxmlBook> book(new OoxmlBook(std::move(archive)));
    if (auto status = book->readStructure(); !status) return status.error();
    return book;
}

Result<void> OoxmlBook::readStructure() {
    auto packageRels = readRelationships(archive_, parser_, "");
    if (!packageRels) return packageRels.error();
    for (const auto& rel : packageRels.value()) {
        if (!rel.external && typeIs(rel.type, "officeDocument")) {
            workbookPart_ = rel.target;
            break;
        }
    }
    const zip::Entry* workbook = workbookPart_.empty() ? nullptr : archive_.find(workbookPart_);
    if (!workbook) return readError("_rels/.rels", 0, "a relationship to an existing workbook part");

    auto listed = readWorkbookSheets(parser_, PartSource::inPackage(archive_, *workbook));
    if (!listed) return listed.error();
    auto rels = readRelationships(archive_, parser_, workbookPart_);
    if (!rels) return rels.error();

    for (const auto& rel : rels.value())
        if (!rel.external && typeIs(rel.type, "sharedStrings")) sharedStringsPart_ = rel.target;

    // First relationship of an id wins, as in a lookup by id.
    std::unordered_map<std::string_view, const Relationship*> byId;
    byId.reserve(rels->size());
    for (const auto& rel : rels.value()) byId.emplace(rel.id, &rel);

    sheets_.reserve(listed->size());
    sheetParts_.reserve(listed->size());
    for (auto& sheet : listed.value()) {
        std::string part;
        const auto it = byId.find(sheet.relationshipId);
        if (it != byId.end() && !it->second->external) {
            if (auto kind = sheetKindOf(it->second->type)) {
                sheet.entry.kind = *kind;
                part = it->second->target;
            }
        }
        sheets_.push_back(std::move(sheet.entry));
        sheetParts_.push_back(std::move(part));
    }
    return {};
}

Result<const std::vector<std::string>*> OoxmlBook::sharedStrings() {
    if (!sharedStrings_) {
        const zip::Entry* part = sharedStringsPart_.empty() ? nullptr : archive_.find(sharedStringsPart_);
        if (part) sharedStrings_.emplace(readSharedStrings(parser_, PartSource::inPackage(archive_, *part)));
        else sharedStrings_.emplace(std::vector<std::string>{});
    }
    if (!sharedStrings_->ok()) return sharedStrings_->error();
    return &sharedStrings_->value();
}

Result<const zip::Entry*> OoxmlBook::sheetPart(std::size_t sheet) const {
    if (sheet >= sheets_.size()) return readError(workbookPart_, 0, "a sheet number below " + std::to_string(sheets_.size()));
    const zip::Entry* part = sheetParts_[sheet].empty() ? nullptr : archive_.find(sheetParts_[sheet]);
    if (!part) return readError(workbookPart_, 0, "an existing part for sheet \"" + sheets_[sheet].name + "\"");
    return part;
}

Result<void> OoxmlBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    auto part = sheetPart(sheet);
    if (!part) return part.error();
    if (sheets_[sheet].kind == SheetKind::Chartsheet)
        return readError(part.value()->name, 0, "a sheet with cells, not a chart sheet");
    return scanSheetCells(parser_, PartSource::inPackage(archive_, *part.value()), visitor);
}

Result<std::vector<ShapeEntry>> OoxmlBook::shapes(std::size_t sheet) {
    auto part = sheetPart(sheet);
    if (!part) return part.error();
    // The part's name as related (not as stored, which may use '\\'), so its own
    // relationships are found beside it.
    auto rels = readRelationships(archive_, parser_, sheetParts_[sheet]);
    if (!rels) return rels.error();
    std::vector<ShapeEntry> shapes;
    std::unordered_set<const zip::Entry*> seen;
    // A damaged drawing loses only its own shapes: what could be read still counts.
    for (const auto& rel : rels.value()) {
        if (rel.external) continue;
        const zip::Entry* target = archive_.find(rel.target);
        // A part related twice is still one set of shapes.
        if (!target || !seen.insert(target).second) continue;
        if (typeIs(rel.type, "drawing")) {
            (void)readDrawingShapes(parser_, PartSource::inPackage(archive_, *target), shapes);
        } else if (typeIs(rel.type, "vmlDrawing")) {
            if (auto text = archive_.readAll(*target, kMaxSmallPart)) readVmlShapes(text.value(), shapes);
        } else if (typeIs(rel.type, "comments")) {
            (void)readComments(parser_, PartSource::inPackage(archive_, *target), shapes);
        }
        if (shapes.size() >= kMaxShapes) break;
    }
    return shapes;
}

}  // namespace veskaro::automation::ooxml
