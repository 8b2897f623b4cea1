#pragma once
// Path texts as the result rows show them, and the rule that decides which named
// paths are searched.
#include <string>
#include <string_view>

namespace veskaro::rules {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

bool IsPathSeparator(char c);
// The file name part, extension included.
std::string_view FileNamePart(std::string_view path);
// The folder part, up to and including its last separator (empty when there is none).
std::string_view FolderPart(std::string_view path);
// From the last dot of the file name part on, dot included; empty without a dot.
std::string_view ExtractFileExt(std::string_view path);
// `folder` with one trailing separator, added only when missing.
std::string WithTrailingSeparator(std::string_view folder);
// Whether the extension holds "xls" in any letter case (.xlsx, .XLS, .xlsbak).
bool ExtensionHasXls(std::string_view path);
// A named path is searched when it is an existing folder, or else when its
// extension holds "xls". Whether it is a folder is the caller's file-system test.
bool PassesTargetRule(std::string_view path, bool isExistingFolder);

}  // namespace veskaro::rules
