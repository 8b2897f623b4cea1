#include "automation/xlsb/xlsb_book.h"

#include <optional>

#include "automation/ooxml/package_shapes.h"
#include "automation/ooxml/package_sheets.h"
#include "automation/ooxml/parts.h"
#include "automation/ooxml/relationships.h"
#include "automation/xlsb/binary_parts.h"

namespace veskaro::automation::xlsb {

namespace {

using ooxml::PartSource;

constexpr std::string_view kBinaryWorkbookType = "application/vnd.ms-excel.sheet.binary.macroEnabled.main";

bool endsWithBin(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'i' && (ext[3] | 0x20) == 'n';
}

// Whether [Content_Types].xml gives `partName` the binary workbook's type.
class ContentTypes : public xml::SaxHandler {
public:
    explicit ContentTypes(std::string_view partName) : partName_(zip::ZipArchive::normalise(partName)) {}
    bool binary = false;

    void startElement(std::string_view local, const xml::Attributes& a) override {
        if (local != "Override" || a.get("ContentType") != kBinaryWorkbookType) return;
        if (zip::ZipArchive::normalise(a.get("PartName")) == partName_) {
            binary = true;
            stopRequested = true;
        }
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}

private:
    std::string partName_;
};

std::string mainPartOf(const zip::ZipArchive& archive, xml::SaxParser& parser) {
    auto part = ooxml::mainPartOf(archive, parser);
    return part ? std::move(part.value()) : std::string();
}

bool typedBinary(const zip::ZipArchive& archive, xml::SaxParser& parser, std::string_view mainPart) {
    const zip::Entry* types = archive.find("[Content_Types].xml");
    if (!types) return false;
    ContentTypes handler(mainPart);
    (void)parser.parseEntry(archive, *types, ooxml::kMaxSmallPart, handler);
    return handler.binary;
}

// A part that opens as XML text (a '<', or a byte-order mark) is no binary part,
// whatever its name or declared type. A binary workbook part opens with a record
// header, never with these bytes.
bool opensAsXml(const zip::ZipArchive& archive, const zip::Entry& entry) {
    bool xmlText = false;
    (void)archive.read(entry, ooxml::kMaxLargePart, [&](std::string_view chunk) {
        const auto first = chunk.empty() ? 0 : static_cast<unsigned char>(chunk[0]);
        xmlText = first == '<' || first == 0xEF || first == 0xFE || first == 0xFF;
        return false;
    });
    return xmlText;
}

class XlsbBook : public BookReader {
public:
    static Result<std::unique_ptr<XlsbBook>> open(zip::ZipArchive archive) {
        std::unique_ptr<XlsbBook> book(new XlsbBook(std::move(archive)));
        if (auto status = book->readStructure(); !status) return status.error();
        return book;
    }

    const std::vector<SheetEntry>& sheets() const override { return sheets_.entries(); }
    Result<const std::vector<std::string>*> sharedStrings() override;
    Result<void> scanCells(std::size_t sheet, CellVisitor& visitor) override;
    std::size_t cellSource(std::size_t sheet) const override { return sheets_.cellSource(sheet); }
    SheetShapes shapes(std::size_t sheet) override;

private:
    explicit XlsbBook(zip::ZipArchive archive)
        : archive_(std::move(archive)),
          sheets_(archive_),
          shapes_(archive_, parser_,
                  [this](const zip::Entry& part, std::vector<ShapeEntry>& out) { return readComments(part, out); }) {}
    Result<void> readStructure();
    Result<void> readComments(const zip::Entry& entry, std::vector<ShapeEntry>& out);

    zip::ZipArchive archive_;
    xml::SaxParser parser_;
    ooxml::PackageSheets sheets_;
    std::optional<Result<std::vector<std::string>>> sharedStrings_;
    ooxml::PackageShapes shapes_;
};

Result<void> XlsbBook::readStructure() {
    std::string workbookPart = mainPartOf(archive_, parser_);
    const zip::Entry* workbook = workbookPart.empty() ? nullptr : archive_.find(workbookPart);
    if (!workbook) return readError("_rels/.rels", 0, "a relationship to an existing workbook part");

    auto listed = readWorkbookBin(PartSource::inPackage(archive_, *workbook));
    if (!listed) return listed.error();
    auto rels = ooxml::readRelationships(archive_, parser_, workbookPart);
    if (!rels) return rels.error();
    sheets_.relate(std::move(workbookPart), std::move(listed.value()), rels.value());
    return {};
}

Result<const std::vector<std::string>*> XlsbBook::sharedStrings() {
    if (!sharedStrings_) {
        const zip::Entry* part = sheets_.sharedStringsPart();
        if (part) sharedStrings_.emplace(readSharedStringsBin(PartSource::inPackage(archive_, *part)));
        else sharedStrings_.emplace(std::vector<std::string>{});
    }
    if (!sharedStrings_->ok()) return sharedStrings_->error();
    return &sharedStrings_->value();
}

Result<void> XlsbBook::scanCells(std::size_t sheet, CellVisitor& visitor) {
    auto part = sheets_.cellPart(sheet);
    if (!part) return part.error();
    return scanSheetBin(PartSource::inPackage(archive_, *part.value()), visitor);
}

// Notes are binary records in a binary package; a comments part written as XML by
// some other tool is read as such rather than refused.
Result<void> XlsbBook::readComments(const zip::Entry& entry, std::vector<ShapeEntry>& out) {
    auto bytes = archive_.readAll(entry, ooxml::kMaxSmallPart);
    if (!bytes) return bytes.error();
    const PartSource source = PartSource::inMemory(entry.name, bytes.value());
    const auto first = bytes->empty() ? 0 : static_cast<unsigned char>(bytes.value()[0]);
    if (first == '<' || first == 0xEF || first == 0xFE || first == 0xFF)
        return ooxml::readComments(parser_, source, out);
    return readCommentsBin(source, out);
}

SheetShapes XlsbBook::shapes(std::size_t sheet) { return sheets_.shapesOf(sheet, shapes_); }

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
    return endsWithBin(mainPart) || typedBinary(archive, parser, mainPart);
}

ReaderOpening openXlsbBook(zip::ZipArchive archive) {
    auto book = XlsbBook::open(std::move(archive));
    if (!book) return ReaderOpening::refused(OpenProblem::Damaged, book.error());
    ReaderOpening out;
    out.reader = std::move(book.value());
    return out;
}

}  // namespace veskaro::automation::xlsb
