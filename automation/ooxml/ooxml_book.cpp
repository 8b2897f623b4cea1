#include "automation/ooxml/ooxml_book.h"

#include "automation/ooxml/parts.h"
#include "automation/ooxml/workbook_part.h"
#include "automation/package/package_book.h"
#include "automation/package/relationships.h"
#include "automation/package/shape_parts.h"

namespace veskaro::automation::ooxml {

namespace {

class OoxmlBook final : public package::PackageBook {
public:
    explicit OoxmlBook(zip::ZipArchive archive) : PackageBook(std::move(archive)) {}

    Result<void> open() {
        auto mainPart = package::mainPartOf(archive(), parser());
        if (!mainPart) return mainPart.error();
        return readStructure(std::move(mainPart.value()));
    }

private:
    Result<std::vector<package::WorkbookSheet>> readWorkbookPart(const package::PartSource& part) override {
        bool date1904 = false;
        auto sheets = readWorkbookSheets(parser(), part, &date1904);
        setDateSystem(date1904 ? DateSystem::From1904 : DateSystem::From1900);
        return sheets;
    }
    Result<SharedStrings> readSharedStringsPart(const package::PartSource& part) override {
        return readSharedStrings(parser(), part);
    }
    Result<CellFormats> readStylesPart(const package::PartSource& part) override {
        return readStyles(parser(), part, DateSystem::From1900);
    }
    Result<void> scanCellPart(const package::PartSource& part, const CellFormats& formats, CellVisitor& visitor) override {
        return scanFormattedCells(parser(), part, formats, visitor);
    }
    Result<void> readCommentsPart(const zip::Entry& part, std::vector<ShapeEntry>& out) override {
        return package::readComments(parser(), package::PartSource::inPackage(archive(), part), out);
    }
};

}  // namespace

ReaderOpening openOoxmlBook(zip::ZipArchive archive) { return package::openPackageBook<OoxmlBook>(std::move(archive)); }

}  // namespace veskaro::automation::ooxml
