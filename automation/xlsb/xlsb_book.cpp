#include "automation/xlsb/xlsb_book.h"

#include "automation/book/limits.h"
#include "automation/package/content_types.h"
#include "automation/package/package_book.h"
#include "automation/package/relationships.h"
#include "automation/package/shape_parts.h"
#include "automation/xlsb/binary_parts.h"

namespace veskaro::automation::xlsb {

namespace {

using package::PartSource;

constexpr std::string_view kBinaryWorkbookType = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";

bool endsWithBin(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'i' && (ext[3] | 0x20) == 'n';
}

std::string mainPartOf(const zip::ZipArchive& archive, xml::SaxParser& parser) {
    auto part = package::mainPartOf(archive, parser);
    return part ? std::move(part.value()) : std::string();
}

// A part that opens as XML text (a '<', or a byte-order mark) is no binary part,
// whatever its name or declared type. A binary workbook part opens with a record
// header, never with these bytes.
bool opensAsXml(const zip::ZipArchive& archive, const zip::Entry& entry) {
    bool xmlText = false;
    (void)archive.read(entry, kMaxLargePart, [&](std::string_view chunk) {
        const auto first = chunk.empty() ? 0 : static_cast<unsigned char>(chunk[0]);
        xmlText = first == '<' || first == 0xEF || first == 0xFE || first == 0xFF;
        return false;
    });
    return xmlText;
}

class XlsbBook final : public package::PackageBook {
public:
    explicit XlsbBook(zip::ZipArchive archive) : PackageBook(std::move(archive)) {}

    Result<void> open() { return readStructure(mainPartOf(archive(), parser())); }

private:
    Result<std::vector<package::WorkbookSheet>> readWorkbookPart(const PartSource& part) override {
        bool date1904 = false;
        auto sheets = readWorkbookBin(part, &date1904);
        setDateSystem(date1904 ? DateSystem::From1904 : DateSystem::From1900);
        return sheets;
    }
    Result<SharedStrings> readSharedStringsPart(const PartSource& part) override {
        return readSharedStringsBin(part);
    }
    Result<CellFormats> readStylesPart(const PartSource& part) override {
        return readStylesBin(part, DateSystem::From1900);
    }
    Result<void> scanCellPart(const PartSource& part, const CellFormats& formats, CellVisitor& visitor) override {
        SheetDamage damage;
        // Every caller of a scan resolves shared strings, so the table is read by now
        // or at once; an index is checked against it only when it could be read.
        if (auto shared = sharedStrings()) damage.sharedStrings = shared.value()->size();
        auto status = scanSheetBin(part, visitor, damage, formats);
        if (damage.first) noteDamage(*damage.first);
        return status;
    }
    Result<void> readCommentsPart(const zip::Entry& entry, std::vector<ShapeEntry>& out) override;
};

// Notes are binary records in a binary package; a comments part written as XML by
// some other tool is read as such rather than refused.
Result<void> XlsbBook::readCommentsPart(const zip::Entry& entry, std::vector<ShapeEntry>& out) {
    auto bytes = archive().readAll(entry, kMaxSmallPart);
    if (!bytes) return bytes.error();
    const PartSource source = PartSource::inMemory(entry.name, bytes.value());
    const auto first = bytes->empty() ? 0 : static_cast<unsigned char>(bytes.value()[0]);
    if (first == '<' || first == 0xEF || first == 0xFE || first == 0xFF)
        return package::readComments(parser(), source, out);
    return readCommentsBin(source, out);
}

}  // namespace

bool isBinaryPackage(const zip::ZipArchive& archive) {
    // Nearly every package keeps its workbook part at the usual place: a text one
    // there and no binary one tells at once, without parsing the relationships a
    // second time for every .xlsx of a search.
    if (archive.find("xl/workbook.xml") && !archive.find("xl/workbook.bin")) return false;
    xml::SaxParser parser;
    const std::string mainPart = mainPartOf(archive, parser);
    const zip::Entry* entry = mainPart.empty() ? nullptr : archive.find(mainPart);
    // The bytes first: the main part of every spreadsheet package opens as XML, and
    // then the content types need not be parsed at all.
    if (!entry || opensAsXml(archive, *entry)) return false;
    return endsWithBin(mainPart) || package::declaresType(archive, parser, mainPart, kBinaryWorkbookType);
}

ReaderOpening openXlsbBook(zip::ZipArchive archive) { return package::openPackageBook<XlsbBook>(std::move(archive)); }

}  // namespace veskaro::automation::xlsb
