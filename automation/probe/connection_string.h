#pragma once
// Connection strings of the workbook probe: "Provider=...;Data Source=\"...\";Extended Properties=...".
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veskaro::automation {

// A value in double quotes, with inner double quotes doubled.
std::string QuoteConnectionValue(std::string_view value);
std::string BuildConnectionString(std::string_view provider, std::string_view dataSource,
                                  std::string_view extendedProperties);
// Keys folded to lower case; nullopt when the text is not a list of key=value pairs.
std::optional<std::map<std::string, std::string>> ParseConnectionString(std::string_view text);

}  // namespace veskaro::automation
