#pragma once
// A sheet as a package's workbook part lists it, text or binary.
#include <string>

#include "automation/book/book_reader.h"

namespace veskaro::automation::package {

struct WorkbookSheet {
    SheetEntry entry;
    std::string relationshipId;
};

}  // namespace veskaro::automation::package
