#pragma once
// The content types a package declares for its parts ([Content_Types].xml).
#include <string_view>

#include "automation/xml/sax_parser.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::package {

// Whether [Content_Types].xml overrides `partName`'s type with `contentType`; a
// package without that part, or with a damaged one, declares none.
bool declaresType(const zip::ZipArchive& archive, xml::SaxParser& parser, std::string_view partName,
                  std::string_view contentType);

}  // namespace veskaro::automation::package
