#pragma once
// The shapes of a package's sheets: the drawing, VML and comments parts each sheet
// part relates, each part read once however many sheets relate to it. Text and
// binary packages differ only in how a comments part is read.
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/book/book_reader.h"
#include "automation/xml/sax_parser.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::package {

class PackageShapes {
public:
    using CommentsReader = std::function<Result<void>(const zip::Entry&, std::vector<ShapeEntry>&)>;

    // The archive and parser belong to the book that owns this and outlive it.
    PackageShapes(const zip::ZipArchive& archive, xml::SaxParser& parser, CommentsReader readComments)
        : archive_(archive), parser_(parser), readComments_(std::move(readComments)) {}

    // `partName` is the sheet part's name as related (not as stored, which may use
    // '\\'), so that its own relationships are found beside it.
    SheetShapes of(std::string_view partName, const zip::Entry& part);

private:
    enum class Kind { Drawing, Vml, Comments };
    struct ShapePart {
        Kind kind;
        const zip::Entry* entry;
    };
    // What a sheet part relates that holds shapes; read once per sheet part.
    struct Relations {
        std::vector<ShapePart> parts;
        std::optional<ReadError> error;
    };
    // A damaged part keeps the shapes read before the damage.
    struct GroupRead {
        SharedShapeGroup group;
        std::optional<ReadError> error;
    };

    const Relations& relations(std::string_view partName, const zip::Entry& part);
    const GroupRead& group(const ShapePart& part);

    const zip::ZipArchive& archive_;
    xml::SaxParser& parser_;
    CommentsReader readComments_;
    std::unordered_map<const zip::Entry*, Relations> relations_;
    std::unordered_map<const zip::Entry*, GroupRead> groups_;
};

}  // namespace veskaro::automation::package
