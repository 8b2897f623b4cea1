#include "tests/support/minimal_ooxml.h"

#include "tools/xml_escape.h"

namespace veskaro::fixtures {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kStrictMainNs = "http://purl.oclc.org/ooxml/spreadsheetml/main";
constexpr std::string_view kStrictRelNs = "http://purl.oclc.org/ooxml/officeDocument/relationships";
constexpr std::string_view kTypePrefix = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

std::string override(std::string_view part, std::string_view type) {
    return "<Override PartName=\"/" + std::string(part) + "\" ContentType=\"" + std::string(kTypePrefix) +
           std::string(type) + "+xml\"/>";
}

std::string relationship(std::string_view id, std::string_view type, std::string_view target) {
    return "<Relationship Id=\"" + std::string(id) + "\" Type=\"" + std::string(kRelNs) + "/" + std::string(type) +
           "\" Target=\"" + std::string(target) + "\"/>";
}

std::string relationships(const std::string& body) {
    return std::string(kDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + body +
           "</Relationships>";
}

std::string contentTypesXml(bool withSharedStrings) {
    return std::string(kDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">" +
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>" +
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" + override("xl/workbook.xml", "sheet.main") +
           override("xl/worksheets/sheet1.xml", "worksheet") +
           (withSharedStrings ? override("xl/sharedStrings.xml", "sharedStrings") : "") + "</Types>";
}

std::string workbookXml() {
    return std::string(kDeclaration) + "<workbook xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
           std::string(kRelNs) + "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

std::string workbookRelsXml(bool withSharedStrings) {
    return relationships(relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                         (withSharedStrings ? relationship("rId2", "sharedStrings", "sharedStrings.xml") : ""));
}

bool needsPreserve(std::string_view text) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return !text.empty() && (isSpace(text.front()) || isSpace(text.back()));
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string worksheetXml(std::string_view cellXml) {
    return std::string(kDeclaration) + "<worksheet xmlns=\"" + std::string(kMainNs) + "\" xmlns:r=\"" +
           std::string(kRelNs) + "\"><sheetData>" + std::string(cellXml) + "</sheetData></worksheet>";
}

std::string sharedStringsXml(const std::vector<std::string>& strings) {
    const auto count = std::to_string(strings.size());
    std::string xml = std::string(kDeclaration) + "<sst xmlns=\"" + std::string(kMainNs) + "\" count=\"" + count +
                      "\" uniqueCount=\"" + count + "\">";
    for (const auto& s : strings)
        xml += (needsPreserve(s) ? "<si><t xml:space=\"preserve\">" : "<si><t>") + xmlEscape(s) + "</t></si>";
    return xml + "</sst>";
}

MinimalOoxml minimalOoxml(std::string_view cellXml, const std::vector<std::string>& sharedStrings) {
    const bool withStrings = !sharedStrings.empty();
    MinimalOoxml book;
    book.contentTypes = {"[Content_Types].xml", contentTypesXml(withStrings)};
    book.rootRels = {"_rels/.rels", relationships(relationship("rId1", "officeDocument", "xl/workbook.xml"))};
    book.workbook = {"xl/workbook.xml", workbookXml()};
    book.workbookRels = {"xl/_rels/workbook.xml.rels", workbookRelsXml(withStrings)};
    book.sheet = {"xl/worksheets/sheet1.xml", worksheetXml(cellXml)};
    if (withStrings) book.sharedStrings = ZipEntry{"xl/sharedStrings.xml", sharedStringsXml(sharedStrings)};
    return book;
}

std::vector<ZipEntry> MinimalOoxml::entries() const {
    std::vector<ZipEntry> all{contentTypes, rootRels, workbook, workbookRels, sheet};
    if (sharedStrings) all.push_back(*sharedStrings);
    all.insert(all.end(), extraParts.begin(), extraParts.end());
    return all;
}

MinimalOoxml& MinimalOoxml::strict() {
    auto convert = [](ZipEntry& part) {
        replaceAll(part.bytes, kMainNs, kStrictMainNs);
        replaceAll(part.bytes, kRelNs, kStrictRelNs);
    };
    for (ZipEntry* part : {&contentTypes, &rootRels, &workbook, &workbookRels, &sheet}) convert(*part);
    if (sharedStrings) convert(*sharedStrings);
    for (auto& part : extraParts) convert(part);
    if (auto at = workbook.bytes.find("<workbook "); at != std::string::npos)
        workbook.bytes.insert(at + 10, "conformance=\"strict\" ");
    return *this;
}

}  // namespace veskaro::fixtures
