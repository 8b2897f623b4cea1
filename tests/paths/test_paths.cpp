/*
 * Turns the three path macros into strings, each built on the first call to its function and kept
 * in a static, so the returned references outlive the call.
 */
#include "tests/paths/test_paths.h"

#if !defined(VESKARO_CORPUS_DIR) || !defined(VESKARO_SOURCE_DIR) || !defined(VESKARO_GREP)
#error "the paths come from the build (tests/paths/CMakeLists.txt)"
#endif

namespace veskaro::testpaths {

const std::string& CorpusDir() {
    static const std::string path = VESKARO_CORPUS_DIR;
    return path;
}

const std::string& SourceDir() {
    static const std::string path = VESKARO_SOURCE_DIR;
    return path;
}

const std::string& GrepProgram() {
    static const std::string path = VESKARO_GREP;
    return path;
}

}  // namespace veskaro::testpaths
