/*
 * Gathers the shapes of one sheet from the parts it relates. The sheet's list of parts comes from
 * one map and the shapes of each part from another, both keyed by the address of the zip entry and
 * both keeping failures too, so a second request costs no second read. Groups are handed out as
 * shared pointers, so sheets that relate the same part hold the same shapes.
 */
#include "automation/package/package_shapes.h"

#include <unordered_set>

#include "automation/package/shape_parts.h"
#include "automation/package/relationships.h"

namespace veskaro::automation::package {

const PackageShapes::Relations& PackageShapes::relations(std::string_view partName, const zip::Entry& part) {
    if (auto it = relations_.find(&part); it != relations_.end()) return it->second;
    // The slot is made before the read, so a failure is remembered with an empty list. References
    // into an unordered_map stay valid as it grows, which lets callers keep the result.
    Relations& found = relations_[&part];
    auto rels = readRelationships(archive_, parser_, partName);
    if (!rels) {
        found.error = rels.error();
        return found;
    }
    std::unordered_set<const zip::Entry*> seen;
    for (const auto& rel : rels.value()) {
        if (rel.external) continue;
        const zip::Entry* target = archive_.find(rel.target);
        // A part related twice is still one set of shapes.
        if (!target || seen.contains(target)) continue;
        std::optional<Kind> kind;
        if (typeIs(rel.type, "drawing")) kind = Kind::Drawing;
        else if (typeIs(rel.type, "vmlDrawing")) kind = Kind::Vml;
        else if (typeIs(rel.type, "comments")) kind = Kind::Comments;
        if (!kind) continue;
        // Marked only after the type has matched: a part related first under another type and then
        // as a drawing is still taken.
        seen.insert(target);
        found.parts.push_back({*kind, target});
    }
    return found;
}

const PackageShapes::GroupRead& PackageShapes::group(const ShapePart& part) {
    if (auto it = groups_.find(part.entry); it != groups_.end()) return it->second;
    auto group = std::make_shared<ShapeGroup>();
    GroupRead& read = groups_[part.entry];
    Result<void> status;
    switch (part.kind) {
        case Kind::Drawing:
            status = readDrawingShapes(parser_, PartSource::inPackage(archive_, *part.entry), group->shapes);
            break;
        case Kind::Vml:
            if (auto text = archive_.readAll(*part.entry, kMaxSmallPart)) readVmlShapes(text.value(), group->shapes);
            else status = text.error();
            break;
        case Kind::Comments:
            status = readComments_(*part.entry, group->shapes);
            break;
    }
    if (!status) read.error = status.error();
    // Counts text only: a name "Box1" with the text "Hi" adds 6.
    for (const auto& shape : group->shapes) group->bytes += shape.name.size() + shape.text.size();
    read.group = std::move(group);
    return read;
}

SheetShapes PackageShapes::of(std::string_view partName, const zip::Entry& part) {
    SheetShapes out;
    const Relations& related = relations(partName, part);
    if (related.error) out.unreadable.push_back(*related.error);
    std::size_t count = 0;
    for (const ShapePart& shapePart : related.parts) {
        // A damaged part loses only its own shapes: what could be read still counts.
        const GroupRead& read = group(shapePart);
        if (read.error) out.unreadable.push_back(*read.error);
        if (read.group->shapes.empty()) continue;
        out.groups.push_back(read.group);
        count += read.group->shapes.size();
        // Checked after a whole group is added, so the last group is kept complete; later parts
        // are not read and report no error.
        if (count >= kMaxShapes) break;
    }
    return out;
}

}  // namespace veskaro::automation::package
