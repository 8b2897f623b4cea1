#pragma once
// The shared corpus of real workbooks, located by the build; tests skip when it is absent.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/paths/test_paths.h"

namespace veskaro::automation::corpus {

inline std::filesystem::path root() { return testpaths::CorpusDir(); }

inline bool present() { return std::filesystem::is_directory(root()); }

// Paths relative to the corpus root, sorted so failures read the same every run.
inline std::vector<std::string> allFiles() {
    std::vector<std::string> out;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root()))
        if (item.is_regular_file() && item.path().filename() != "expected.tsv" &&
            item.path().extension() != ".md")
            out.push_back(std::filesystem::relative(item.path(), root()).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// Files that expected.tsv lists with a given kind of fact, e.g. "corrupt" or "encrypted".
inline std::set<std::string> filesWithFact(const std::string& kind) {
    std::set<std::string> out;
    std::ifstream in(root() / "expected.tsv");
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const auto tab2 = line.find('\t', tab + 1);
        if (line.substr(tab + 1, tab2 - tab - 1) == kind) out.insert(line.substr(0, tab));
    }
    return out;
}

// Inputs minimised from fuzzer crashes: damaged by design, whatever else they are.
inline bool isFuzzArtifact(const std::string& path) {
    return path.find("clusterfuzz-testcase") != std::string::npos || path.find("__crash-") != std::string::npos;
}

inline std::string extensionOf(const std::string& path) {
    return std::filesystem::path(path).extension().string();
}

}  // namespace veskaro::automation::corpus
