#include "automation/book/number_format.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace veskaro::automation {

namespace {

// The date and time parts a format code names, in the order it names them.
enum class Part : std::uint8_t { Year, Month, Day, Era, Hour, Second, AmPm, ElapsedHour, ElapsedMinute, ElapsedSecond };

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (lower(text[at + i]) != word[i]) return false;
    return true;
}

// "[h]", "[mm]", "[ss]": elapsed time, which counts past a day. Other bracketed parts
// (a locale, a colour, a condition) say nothing of the kind.
std::optional<Part> elapsedPart(std::string_view inside) {
    if (inside.empty()) return std::nullopt;
    const char first = lower(inside.front());
    for (char c : inside)
        if (lower(c) != first) return std::nullopt;
    if (first == 'h') return Part::ElapsedHour;
    if (first == 'm') return Part::ElapsedMinute;
    if (first == 's') return Part::ElapsedSecond;
    return std::nullopt;
}

struct CodeParts {
    std::vector<Part> parts;
    bool percent = false;
};

// The parts of the code's first section. Quoted text, escaped characters, the
// character after "_" (a space as wide as it) or "*" (repeated to fill) and bracketed
// parts other than elapsed time are passed over: they are shown, not read as codes.
CodeParts partsOf(std::string_view code) {
    CodeParts out;
    std::size_t i = 0;
    while (i < code.size()) {
        const char c = code[i];
        const char l = lower(c);
        if (c == ';') break;
        if (c == '"') {
            const auto close = code.find('"', i + 1);
            i = close == std::string_view::npos ? code.size() : close + 1;
        } else if (c == '\\' || c == '_' || c == '*') {
            i += 2;
        } else if (c == '[') {
            const auto close = code.find(']', i + 1);
            if (close == std::string_view::npos) break;
            if (auto part = elapsedPart(code.substr(i + 1, close - i - 1))) out.parts.push_back(*part);
            i = close + 1;
        } else if (c == '%') {
            out.percent = true;
            ++i;
        } else if (startsWithNoCase(code, i, "general")) {
            i += 7;
        } else if (startsWithNoCase(code, i, "am/pm")) {
            out.parts.push_back(Part::AmPm);
            i += 5;
        } else if (startsWithNoCase(code, i, "a/p")) {
            out.parts.push_back(Part::AmPm);
            i += 3;
        } else if (l == 'e' && i + 1 < code.size() && (code[i + 1] == '+' || code[i + 1] == '-')) {
            i += 2;  // a scientific number's exponent, not the era
        } else {
            std::optional<Part> part;
            switch (l) {
                case 'y': part = Part::Year; break;
                case 'm': part = Part::Month; break;  // minutes are told apart below
                case 'd': part = Part::Day; break;
                case 'g': case 'e': part = Part::Era; break;
                case 'h': part = Part::Hour; break;
                case 's': part = Part::Second; break;
                default: break;
            }
            // "yyyy" is one part, however many letters.
            std::size_t end = i + 1;
            if (part) while (end < code.size() && lower(code[end]) == l) ++end;
            if (part) out.parts.push_back(*part);
            i = end;
        }
    }
    return out;
}

bool isHour(Part p) { return p == Part::Hour || p == Part::ElapsedHour; }
bool isSecond(Part p) { return p == Part::Second || p == Part::ElapsedSecond; }

// Serial days to the civil date, for days since 1970-01-01 (proleptic Gregorian).
struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Days from 1970-01-01 to the day before serial 1 of each system, and to the day
// serials from 61 on count from in the 1900 system (one less, for the 1900/2/29 the
// spreadsheet keeps though the calendar has none).
constexpr std::int64_t kDay1899_12_31 = -25568;
constexpr std::int64_t kDay1899_12_30 = -25569;
constexpr std::int64_t kDay1904_01_01 = -24107;
// Past the largest serial of 9999/12/31 in either system; keeps the arithmetic small.
constexpr double kSerialBound = 3'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

std::string dateText(std::int64_t days, DateSystem system) {
    if (system == DateSystem::From1900) {
        // The spreadsheet shows serial 0 as day 0 of January, and keeps a 29 February 1900.
        if (days == 0) return "1900/1/0";
        if (days == 60) return "1900/2/29";
    }
    const std::int64_t base = system == DateSystem::From1904 ? kDay1904_01_01
                              : days < 60                    ? kDay1899_12_31
                                                             : kDay1899_12_30;
    const Civil c = civilFromDays(base + days);
    if (c.year > 9999) return {};
    return std::to_string(c.year) + '/' + std::to_string(c.month) + '/' + std::to_string(c.day);
}

std::string timeText(std::int64_t seconds) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buf;
}

std::string percentText(double value) {
    // 15 significant digits, as the spreadsheet keeps: 0.07 is 7%, not the
    // 7.000000000000001 that the double times 100 is.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", value * 100);
    std::string out(buf);
    for (char& c : out)
        if (c == 'e') c = 'E';
    return out + '%';
}

}  // namespace

ValueFormat BuiltInFormat(std::uint32_t id) {
    if (id == 9 || id == 10) return ValueFormat::Percent;
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return ValueFormat::Date;
    if ((id >= 18 && id <= 21) || (id >= 45 && id <= 47)) return ValueFormat::Time;
    return ValueFormat::General;
}

ValueFormat FormatOfCode(std::string_view code) {
    const CodeParts found = partsOf(code);
    const auto& parts = found.parts;
    bool date = false, time = false;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        switch (parts[i]) {
            case Part::Year: case Part::Day: case Part::Era: date = true; break;
            case Part::Month: {
                // Minutes when right after an hour or right before a second.
                const bool minute = (i > 0 && isHour(parts[i - 1])) || (i + 1 < parts.size() && isSecond(parts[i + 1]));
                (minute ? time : date) = true;
                break;
            }
            default: time = true; break;
        }
    }
    if (date) return ValueFormat::Date;
    if (time) return ValueFormat::Time;
    if (found.percent) return ValueFormat::Percent;
    return ValueFormat::General;
}

std::string FormulaBarText(double value, ValueFormat kind, DateSystem system) {
    if (kind == ValueFormat::General || !std::isfinite(value)) return {};
    if (kind == ValueFormat::Percent) return percentText(value);
    if (value < 0 || value >= kSerialBound) return {};
    const auto total = static_cast<std::int64_t>(std::llround(value * kSecondsPerDay));
    const std::int64_t days = total / kSecondsPerDay, seconds = total % kSecondsPerDay;
    if (kind == ValueFormat::Time && days == 0) return timeText(seconds);
    std::string date = dateText(days, system);
    if (date.empty() || (kind == ValueFormat::Date && seconds == 0)) return date;
    return date + ' ' + timeText(seconds);
}

}  // namespace veskaro::automation
