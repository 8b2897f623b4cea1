/*
 * Ties the sheets a workbook lists to the package entries behind them. The lists are filled by a
 * single call of relate(), which has to come before the lookups; they run in parallel, one slot
 * per listed sheet, and a sheet number indexes all of them. Lookups of a sheet's part go through
 * part(), which checks the number before anything is indexed and reports failures against the
 * workbook part.
 */
#include "automation/package/package_sheets.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace veskaro::automation::package {

namespace {

// A type that is none of these gives no kind, and relate() then leaves the sheet without a part.
std::optional<SheetKind> sheetKindOf(std::string_view type) {
    if (typeIs(type, "worksheet")) return SheetKind::Worksheet;
    if (typeIs(type, "chartsheet")) return SheetKind::Chartsheet;
    if (typeIs(type, "dialogsheet")) return SheetKind::Dialogsheet;
    if (typeIs(type, "xlMacrosheet") || typeIs(type, "xlIntlMacrosheet")) return SheetKind::Macrosheet;
    return std::nullopt;
}

}  // namespace

void PackageSheets::relate(std::string workbookPart, std::vector<WorkbookSheet> listed,
                           const std::vector<Relationship>& rels) {
    workbookPart_ = std::move(workbookPart);
    for (const auto& rel : rels) {
        if (rel.external) continue;
        // There is no break here, so a later relationship of the same type replaces an earlier
        // one.
        if (typeIs(rel.type, "sharedStrings")) sharedStringsPart_ = rel.target;
        if (typeIs(rel.type, "styles")) stylesPart_ = rel.target;
    }

    // First relationship of an id wins, as in a lookup by id.
    std::unordered_map<std::string_view, const Relationship*> byId;
    byId.reserve(rels.size());
    // The keys are views into the ids of rels, which outlives this local map.
    for (const auto& rel : rels) byId.emplace(rel.id, &rel);

    sheets_.reserve(listed.size());
    parts_.reserve(listed.size());
    for (auto& sheet : listed) {
        std::string part;
        const auto it = byId.find(sheet.relationshipId);
        // An unknown id, an external target or a type that is no sheet leaves the name empty and
        // the listed kind unchanged. The sheet still takes its slot, so sheet numbers keep the
        // workbook's order.
        if (it != byId.end() && !it->second->external) {
            if (auto kind = sheetKindOf(it->second->type)) {
                sheet.entry.kind = *kind;
                part = it->second->target;
            }
        }
        sheets_.push_back(std::move(sheet.entry));
        parts_.push_back(std::move(part));
    }
    // Sheets related to one part show the same cells: found once, known for all.
    std::unordered_map<const zip::Entry*, std::size_t> firstReader;
    cellSources_.resize(sheets_.size());
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        const zip::Entry* entry = parts_[i].empty() ? nullptr : archive_.find(parts_[i]);
        // emplace returns the existing element for an entry already met: parts A, B, A give 0, 1,
        // 0. A sheet without an entry stands for itself, so two sheets with missing parts are not
        // taken for the same one.
        cellSources_[i] = entry ? firstReader.emplace(entry, i).first->second : i;
    }
}

Result<const zip::Entry*> PackageSheets::part(std::size_t sheet) const {
    if (sheet >= sheets_.size()) return readError(workbookPart_, 0, "a sheet number below " + std::to_string(sheets_.size()));
    const zip::Entry* found = parts_[sheet].empty() ? nullptr : archive_.find(parts_[sheet]);
    if (!found) return readError(workbookPart_, 0, "an existing part for sheet \"" + sheets_[sheet].name + "\"");
    return found;
}


const zip::Entry* PackageSheets::sharedStringsPart() const {
    return sharedStringsPart_.empty() ? nullptr : archive_.find(sharedStringsPart_);
}

const zip::Entry* PackageSheets::stylesPart() const {
    return stylesPart_.empty() ? nullptr : archive_.find(stylesPart_);
}

Result<const zip::Entry*> PackageSheets::cellPart(std::size_t sheet) const {
    auto found = part(sheet);
    // The kind is read only once part() has succeeded, which proves the number is in range.
    if (found && sheets_[sheet].kind == SheetKind::Chartsheet)
        return readError(found.value()->name, 0, "a sheet with cells, not a chart sheet");
    return found;
}

SheetShapes PackageSheets::shapesOf(std::size_t sheet, PackageShapes& shapes) const {
    auto found = part(sheet);
    if (!found) {
        SheetShapes out;
        out.unreadable.push_back(found.error());
        return out;
    }
    return shapes.of(parts_[sheet], *found.value());
}

}  // namespace veskaro::automation::package
