/*
 * Writes and reads semicolon-separated key=value text, keeping no state between calls. The builder
 * quotes the data source, so a path may hold ';' or '"', and the parser undoes that quoting.
 * Parsing moves one index through the text: the value reader leaves it on the ';' or at the end,
 * where the outer loop carries on.
 */
#include "automation/probe/connection_string.h"

namespace veskaro::automation {

std::string QuoteConnectionValue(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// Only the data source is quoted here; the other two go in as given, so one that holds ';' must
// arrive already quoted.
std::string BuildConnectionString(std::string_view provider, std::string_view dataSource,
                                  std::string_view extendedProperties) {
    return "Provider=" + std::string(provider) + ";Data Source=" + QuoteConnectionValue(dataSource) +
           ";Extended Properties=" + std::string(extendedProperties);
}

namespace {

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads a value starting at `i`: quoted ("..." or '...' with the quote doubled inside)
// or plain up to the next ';'.
std::optional<std::string> readValue(std::string_view text, std::size_t& i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
        const char quote = text[i++];
        std::string value;
        for (;;) {
            if (i >= text.size()) return std::nullopt;  // unterminated
            // A doubled quote stands for one and a single one closes the value: "a""b" reads as
            // a"b.
            if (text[i] == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    value += quote;
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            value += text[i++];
        }
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        // Only blanks may follow the closing quote before ';' or the end, so "a"b fails the whole
        // parse.
        if (i < text.size() && text[i] != ';') return std::nullopt;
        return value;
    }
    const auto end = text.find(';', i);
    const std::string_view plain = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    i = end == std::string_view::npos ? text.size() : end;
    return std::string(trimBlanks(plain));
}

}  // namespace

std::optional<std::map<std::string, std::string>> ParseConnectionString(std::string_view text) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // Skipping separators here lets "a=1;;b=2;" parse as two pairs.
        if (text[i] == ';' || text[i] == ' ') {
            ++i;
            continue;
        }
        const auto eq = text.find('=', i);
        if (eq == std::string_view::npos) return std::nullopt;
        const std::string key = lowerAscii(trimBlanks(text.substr(i, eq - i)));
        i = eq + 1;
        auto value = readValue(text, i);
        // An empty key is refused, but an empty value is kept: "a=" gives "".
        if (!value || key.empty()) return std::nullopt;
        // A repeated key, in whatever case, keeps its last value.
        out[key] = std::move(*value);
    }
    return out;
}

}  // namespace veskaro::automation
