#pragma once
// A spreadsheet package (.xlsx, .xlsm, strict or transitional) read through its
// relationships.
#include "automation/book/reader_opening.h"
#include "automation/zip/zip_archive.h"

namespace veskaro::automation::ooxml {

// Reads the package relationships and the sheet list; nothing more.
ReaderOpening openOoxmlBook(zip::ZipArchive archive);

}  // namespace veskaro::automation::ooxml
