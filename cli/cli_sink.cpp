/*
 * Prints the events of a running search: one line per result on the output stream, messages and a
 * redrawn progress line on the error stream. Each result goes through lineFor, which picks the
 * path, JSON or tab-separated form; the formatting functions below keep no state of their own. One
 * mutex guards the counters, the progress state and the writes. The first write error is
 * remembered and result returns false from then on the failing stream, and finish, called last,
 * catches what only the final flush reveals.
 */
#include "cli/cli_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "cli/message_line.h"
#include "rules/escaped_text.h"
#include "text/json_string.h"
#include "text/text_units.h"

namespace veskaro::cli {

CliSink::CliSink(const CliOptions& options, std::FILE* out, std::FILE* err, bool showProgress)
    : options_(options), out_(out), err_(err), showProgress_(showProgress) {}

// Must be called with mutex_ held, as it does not lock by itself.
void CliSink::clearProgressLine() {
    if (progressShown_) {
        std::fputs("\r\033[K", err_);
        progressShown_ = false;
    }
}

void CliSink::examining(const worker::Examining& what) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    // Only remembers the name; it is drawn with the next percentage.
    book_ = what.book;
}

void CliSink::progress(int percent) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    // Long names would wrap and break the carriage-return redraw.
    const std::string shown = rules::EscapedForTerminal(text::LeftStr(book_, 60));
    // The name is cut before it is escaped, so no escape is split in half, though the escaped text
    // can be longer than the cut.
    std::fprintf(err_, "\r\033[K%3d%%  %s", percent, shown.c_str());
    std::fflush(err_);
    progressShown_ = true;
}

void CliSink::openError(const worker::Unsearched& what) {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    ++unsearched_;
    WriteMessageLine(err_, "veskaro-grep: " + what.path + ": " + what.reason);
}

void CliSink::trace(const std::string& line) {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    WriteMessageLine(err_, line);
}

// Counts and times every result, also one that -l prints no line for, so rows_ can be larger than
// the number of lines. False asks the search to stop.
bool CliSink::result(const worker::TsearchResult& r) {
    std::lock_guard lock(mutex_);
    ++rows_;
    lastRow_ = std::chrono::steady_clock::now();
    if (!firstRow_) firstRow_ = lastRow_;
    const std::string line = lineFor(r);
    // Returns before the progress line is erased, since nothing will be printed over it.
    if (line.empty()) return true;
    clearProgressLine();
    std::fputs(line.c_str(), out_);
    // A reader at the end of a pipe sees each hit as it is found.
    std::fflush(out_);
    // Rows that cannot be written end the search: nobody would see the rest.
    if (std::ferror(out_)) {
        // The first error is kept, as later ones tend to follow from it. EIO stands in when errno
        // is 0, so a failed write never leaves writeError_ at 0.
        if (writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

// Empty for a workbook -l has already named.
std::string CliSink::lineFor(const worker::TsearchResult& r) {
    // insert reports true only for a path not seen before, so a workbook with three listed sheets
    // yields one line and two empty strings.
    if (options_.filesWithMatches)
        return named_.insert(r.fullPath).second ? PathLine(r, options_.json) : std::string{};
    if (options_.json) return JsonLine(r, options_.fullPath);
    return TsvLine(r, options_.where, options_.fullPath);
}

void CliSink::finished(const worker::RunSummary& summary) {
    // An empty failure means the run was not cut short, and nothing is printed.
    if (summary.failure.empty()) return;
    std::lock_guard lock(mutex_);
    failed_ = true;
    clearProgressLine();
    WriteMessageLine(err_, "veskaro-grep: the search ended early: " + summary.failure);
}

void CliSink::finish() {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    // Buffered output may fail only when it is flushed, so this check is needed even if every
    // earlier write seemed to succeed. An error already recorded is not replaced.
    if ((std::fflush(out_) != 0 || std::ferror(out_)) && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

namespace {

std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 digits and '=' pads the rest. The single byte 0x41 makes v 0x410000,
        // whose first two groups of six bits are both 16, giving "QQ==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// A file name is bytes on this system: one that is not UTF-8 is given as those
// bytes, so the file can still be found from the output.
void appendJsonPath(std::string& out, std::string_view path) {
    // Conversion to UTF-16 and back replaces invalid bytes, so the text comes back unchanged only
    // if it was valid UTF-8.
    if (text::ToUtf8(text::ToUtf16(path)) == path) {
        text::AppendJsonString(out, path);
        return;
    }
    // Base64 characters need no JSON escaping. A reader of the output must expect either a string
    // or this object.
    out += "{\"bytes\":\"" + base64(path) + "\"}";
}

// A hit's place as the JSON "in" value and the --where field's prefix.
std::string_view placeName(worker::HitPlace place) {
    switch (place) {
        case worker::HitPlace::Cell: return "cell";
        case worker::HitPlace::Shape: return "shape";
        case worker::HitPlace::Note: return "note";
        case worker::HitPlace::SheetName: return "sheet";
        case worker::HitPlace::FileName: return "file";
    }
    // Reached only for a value outside the enumerators.
    return "cell";
}

// The keys depend on the place: a cell has address and text, a shape or note has shape and
// address, and a sheet or file name has neither. An empty list gives "hits":[].
void appendJsonHits(std::string& out, const std::vector<worker::HitLocation>& where) {
    out += ",\"hits\":[";
    for (std::size_t i = 0; i < where.size(); ++i) {
        const worker::HitLocation& at = where[i];
        out += i ? ",{\"keyword\":" : "{\"keyword\":";
        text::AppendJsonString(out, at.keyword);
        out += ",\"in\":\"";
        out += placeName(at.in);
        out += '"';
        if (at.in == worker::HitPlace::Shape || at.in == worker::HitPlace::Note) {
            out += ",\"shape\":";
            // For shapes and notes at.text goes under the "shape" key, not under "text".
            text::AppendJsonString(out, at.text);
        }
        if (at.in != worker::HitPlace::SheetName && at.in != worker::HitPlace::FileName) {
            out += ",\"address\":";
            text::AppendJsonString(out, at.address);
        }
        if (at.in == worker::HitPlace::Cell) {
            out += ",\"text\":";
            text::AppendJsonString(out, at.text);
        }
        out += '}';
    }
    out += ']';
}

}  // namespace

// Cells get no place prefix, unlike the others. The parts are escaped one by one, so a tab in a
// cell's text cannot start a new field.
std::string WhereField(const worker::HitLocation& at) {
    switch (at.in) {
        case worker::HitPlace::Cell: return rules::EscapedField(at.address) + ":" + rules::EscapedField(at.text);
        case worker::HitPlace::Shape:
        case worker::HitPlace::Note:
            return std::string(placeName(at.in)) + ":" + rules::EscapedField(at.address) + ":" +
                   rules::EscapedField(at.text);
        case worker::HitPlace::SheetName:
        case worker::HitPlace::FileName: return std::string(placeName(at.in)) + ":";
    }
    return {};
}

std::string TsvLine(const worker::TsearchResult& r, bool where, bool fullPath) {
    const auto texts = worker::RowTexts(r);
    // The folder's index among the row texts. With the full path, text 0 is replaced by the path
    // and text 4 is left out, as the path already holds the folder.
    constexpr std::size_t kFolder = 4;
    // A name from the file may hold a tab or a line break: escaped, it stays one
    // field of one line.
    std::string line = rules::EscapedField(fullPath ? r.fullPath : texts[0]);
    for (std::size_t i = 1; i < texts.size(); ++i)
        if (!fullPath || i != kFolder) line += '\t' + rules::EscapedField(texts[i]);
    if (where)
        for (const worker::HitLocation& at : r.where) line += '\t' + WhereField(at);
    line += '\n';
    return line;
}

std::string PathLine(const worker::TsearchResult& r, bool json) {
    // Plain output escapes the path to keep it on one line, while the JSON form can also carry
    // names that are not UTF-8.
    if (!json) return rules::EscapedField(r.fullPath) + '\n';
    std::string out = "{\"path\":";
    appendJsonPath(out, r.fullPath);
    out += "}\n";
    return out;
}

// The hits are written whether or not --where was given. A full path adds a key at the end and
// keeps "book" and "folder", unlike the tab-separated form, which replaces them.
std::string JsonLine(const worker::TsearchResult& r, bool fullPath) {
    std::string out = "{\"book\":";
    appendJsonPath(out, r.book);
    out += ",\"sheet\":";
    text::AppendJsonString(out, r.sheet);
    out += ",\"size\":" + std::to_string(r.size) + ",\"update\":";
    text::AppendJsonString(out, r.update);
    out += ",\"folder\":";
    appendJsonPath(out, r.path);
    out += ",\"hitwords\":";
    text::AppendJsonString(out, r.hitwords);
    appendJsonHits(out, r.where);
    if (fullPath) {
        out += ",\"path\":";
        appendJsonPath(out, r.fullPath);
    }
    out += "}\n";
    return out;
}

}  // namespace veskaro::cli
