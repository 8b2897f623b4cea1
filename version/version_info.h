#pragma once
// The program's version information: a table the build generates, read the way a
// program reads its own version resource (a translation entry, then strings under
// "\StringFileInfo\<language><code page>\<key>").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro::version {

// The twelve key names of a version string table, by index.
extern const char* const VersionInfoKeys[12];

// Size of the program's version information; 0 when it has none.
std::size_t GetFileVersionInfoSize();
// The value at a query path ("\VarFileInfo\Translation" gives the translation entry,
// low 16 bits language, high 16 bits code page); nullopt when there is none.
std::optional<std::string> VerQueryValue(std::string_view path);
std::optional<std::uint32_t> QueryTranslation();

// Reads key `index` into `text`; `text` is left as it was when the key is absent.
// Throws std::runtime_error("情報の取得に失敗しました") without a translation entry.
void ReadVersionString(std::uint8_t index, std::string& text);

}  // namespace veskaro::version
