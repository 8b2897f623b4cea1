#pragma once
// Package relationships: which part plays which role is read from the .rels parts,
// never assumed from a part's name.
#include <string>
#include <string_view>
#include <vector>

#include "automation/book/limits.h"
#include "automation/book/read_error.h"
#include "automation/package/part_source.h"
#include "automation/xml/sax_parser.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::package {

struct Relationship {
    std::string id;
    std::string type;    // full type URI
    std::string target;  // resolved part name, no leading '/'
    bool external = false;
};

// The .rels part that belongs to `partName` ("" for the package itself).
std::string relsPartName(std::string_view partName);
// Resolves a relationship target against the folder of `sourcePart`.
std::string resolveTarget(std::string_view sourcePart, std::string_view target);
// Whether a type URI names `kind` ("officeDocument", "worksheet", ...), in the
// transitional or the strict vocabulary: both end in "/" + kind.
bool typeIs(std::string_view typeUri, std::string_view kind);

// Parses a .rels part whose targets are relative to `sourcePart`.
Result<std::vector<Relationship>> parseRelationships(xml::SaxParser& parser, const PartSource& rels,
                                                     std::string_view sourcePart);
// Reads the relationships of `partName`; a missing .rels part is an empty list.
Result<std::vector<Relationship>> readRelationships(const zip::ZipArchive& archive, xml::SaxParser& parser,
                                                    std::string_view partName);

// The package's main part: the target of its officeDocument relationship, empty when
// there is none.
Result<std::string> mainPartOf(const zip::ZipArchive& archive, xml::SaxParser& parser);

}  // namespace veskaro::automation::package
