/*
 * Searches the package's content type list for one Override that gives a part a certain type. The
 * handler stops the parser at the first match, and a missing list or a failed parse counts as no
 * match unless one was already found.
 */
#include "automation/package/content_types.h"

#include <string>

#include "automation/book/limits.h"

namespace veskaro::automation::package {

namespace {

class ContentTypes : public xml::SaxHandler {
public:
    ContentTypes(std::string_view partName, std::string_view contentType)
        : partName_(zip::ZipArchive::normalise(partName)), contentType_(contentType) {}
    bool declared = false;

    void startElement(std::string_view local, const xml::Attributes& a) override {
        // The type is compared exactly, and first, so names are normalised only for entries of the
        // right type. Defaults by file extension are not considered.
        if (local != "Override" || a.get("ContentType") != contentType_) return;
        // Both names go through the same normalisation, so differences in how the part name is
        // written do not hide a match.
        if (zip::ZipArchive::normalise(a.get("PartName")) == partName_) {
            declared = true;
            stopRequested = true;
        }
    }
    void endElement(std::string_view) override {}
    void characters(std::string_view) override {}

private:
    std::string partName_;
    // A view, not a copy: the caller's string must outlive the handler, which holds in
    // declaresType because the handler is local to the call.
    std::string_view contentType_;
};

}  // namespace

bool declaresType(const zip::ZipArchive& archive, xml::SaxParser& parser, std::string_view partName,
                  std::string_view contentType) {
    const zip::Entry* types = archive.find("[Content_Types].xml");
    if (!types) return false;
    ContentTypes handler(partName, contentType);
    const auto source = [&](const xml::ByteSink& sink) { return archive.read(*types, kMaxSmallPart, sink); };
    (void)parser.parse(types->name, source, handler);
    return handler.declared;
}

}  // namespace veskaro::automation::package
