#pragma once
// Where the tests find what lies outside the build: the shared corpus of real
// workbooks, the source tree and the programs they run. Kept in one object so that
// the rest of a test compiles the same wherever the checkout lies, and a compiler
// cache shared by two checkouts serves both.
#include <string>

namespace veskaro::testpaths {

// The shared corpus of real workbooks beside the checkout.
const std::string& CorpusDir();
// The checkout's own root.
const std::string& SourceDir();
// The built veskaro-grep.
const std::string& GrepProgram();

}  // namespace veskaro::testpaths
