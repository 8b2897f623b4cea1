/*
 * Turns .rels parts into lists of relationships whose internal targets are full part names, ready
 * for a lookup in the archive. The name of the .rels part is derived from the part it belongs to,
 * its XML is streamed through a handler, and each internal target is resolved against that part's
 * folder. The package's main part is found the same way, starting from an empty part name.
 */
#include "automation/package/relationships.h"

namespace veskaro::automation::package {

namespace {

class RelsHandler : public xml::SaxHandler {
public:
    RelsHandler(std::string_view source, std::vector<Relationship>& out) : source_(source), out_(out) {}
    void startElement(std::string_view local, const xml::Attributes& a) override {
        if (local != "Relationship") return;
        // At the limit the parser is asked to stop, and the relationships collected so far stay in
        // the list.
        if (out_.size() >= kMaxRelationships) {
            stopRequested = true;
            return;
        }
        Relationship r;
        r.id = a.get("Id");
        r.type = a.get("Type");
        r.external = a.get("TargetMode") == "External";
        // An external target is kept as written: folding its segments would reduce the double
        // slash of a web address to one.
        r.target = r.external ? std::string(a.get("Target")) : resolveTarget(source_, a.get("Target"));
        out_.push_back(std::move(r));
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}

private:
    std::string_view source_;
    std::vector<Relationship>& out_;
};

}  // namespace

std::string relsPartName(std::string_view partName) {
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and the empty name gives
    // "_rels/.rels".
    const auto slash = partName.rfind('/');
    if (slash == std::string_view::npos) return "_rels/" + std::string(partName) + ".rels";
    return std::string(partName.substr(0, slash + 1)) + "_rels/" + std::string(partName.substr(slash + 1)) + ".rels";
}

std::string resolveTarget(std::string_view sourcePart, std::string_view target) {
    std::string joined;
    std::string t(target);
    for (char& c : t)
        if (c == '\\') c = '/';
    // A leading slash means the target starts at the package root, so the source's folder is
    // ignored.
    if (!t.empty() && t.front() == '/') {
        joined = t.substr(1);
    } else {
        // From "xl/worksheets/sheet1.xml", the target "../drawings/drawing1.xml" joins to
        // "xl/worksheets/../drawings/drawing1.xml" and folds to "xl/drawings/drawing1.xml".
        const auto slash = sourcePart.rfind('/');
        joined = (slash == std::string_view::npos ? std::string{} : std::string(sourcePart.substr(0, slash + 1))) + t;
    }
    // Fold "." and ".." segments; ".." above the root stays at the root.
    std::vector<std::string> segments;
    std::size_t start = 0;
    // The last segment sets start to one past the size, which ends the loop. Empty segments are
    // dropped, so doubled and trailing slashes disappear.
    while (start <= joined.size()) {
        auto end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string seg = joined.substr(start, end - start);
        if (seg == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& seg : segments) {
        if (!out.empty()) out += '/';
        out += seg;
    }
    return out;
}

bool typeIs(std::string_view typeUri, std::string_view kind) {
    // The strict size test guarantees a character before the kind, and requiring a slash there
    // keeps a type ending in "/mystyles" from counting as "styles".
    return typeUri.size() > kind.size() && typeUri.ends_with(kind) && typeUri[typeUri.size() - kind.size() - 1] == '/';
}

Result<std::string> mainPartOf(const zip::ZipArchive& archive, xml::SaxParser& parser) {
    auto rels = readRelationships(archive, parser, "");
    if (!rels) return rels.error();
    for (const auto& rel : rels.value())
        if (!rel.external && typeIs(rel.type, "officeDocument")) return rel.target;
    return std::string();
}

Result<std::vector<Relationship>> parseRelationships(xml::SaxParser& parser, const PartSource& rels,
                                                     std::string_view sourcePart) {
    std::vector<Relationship> out;
    RelsHandler handler(sourcePart, out);
    if (auto status = rels.parse(parser, kMaxSmallPart, handler); !status) return status.error();
    return out;
}

Result<std::vector<Relationship>> readRelationships(const zip::ZipArchive& archive, xml::SaxParser& parser,
                                                    std::string_view partName) {
    const zip::Entry* entry = archive.find(relsPartName(partName));
    if (!entry) return std::vector<Relationship>{};
    return parseRelationships(parser, PartSource::inPackage(archive, *entry), partName);
}

}  // namespace veskaro::automation::package
