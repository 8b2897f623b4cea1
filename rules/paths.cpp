/*
 * Cuts path texts at one point, just after the last separator, so the folder part and the name
 * part joined give the path back. It works on the text alone and asks the file system nothing.
 */
#include "rules/paths.h"

namespace veskaro::rules {

bool IsPathSeparator(char c) {
#ifdef _WIN32
    // The colon counts too, so "C:a.xls" splits into "C:" and "a.xls".
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

namespace {

std::size_t nameStart(std::string_view path) {
    // i stays one past the byte tested, so the unsigned index can count down to 0 and is itself
    // the start of the name.
    for (std::size_t i = path.size(); i > 0; --i)
        if (IsPathSeparator(path[i - 1])) return i;
    return 0;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) { return path.substr(nameStart(path)); }

std::string_view FolderPart(std::string_view path) { return path.substr(0, nameStart(path)); }

std::string_view ExtractFileExt(std::string_view path) {
    // Looking in the name part only keeps a folder's dot out: "v1.2/book" has no extension.
    const std::string_view name = FileNamePart(path);
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

std::string WithTrailingSeparator(std::string_view folder) {
    std::string out(folder);
    if (out.empty() || !IsPathSeparator(out.back())) out += kPathSeparator;
    return out;
}

bool ExtensionHasXls(std::string_view path) {
    const std::string_view ext = ExtractFileExt(path);
    // Written as a sum because size() - 3 would wrap round for an extension shorter than three
    // bytes.
    for (std::size_t i = 0; i + 3 <= ext.size(); ++i) {
        auto low = [&](std::size_t k) { return static_cast<char>(ext[i + k] | 0x20); };
        // Only ASCII letters are folded: |0x20 maps no other byte onto x, l or s.
        if (low(0) == 'x' && low(1) == 'l' && low(2) == 's') return true;
    }
    return false;
}

bool PassesTargetRule(std::string_view path, bool isExistingFolder) {
    return isExistingFolder || ExtensionHasXls(path);
}

}  // namespace veskaro::rules
