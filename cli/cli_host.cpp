/*
 * Turns the callbacks of a running search into terminal output: result rows go to one stream,
 * messages and a redrawn progress line to the other. The methods that write hold one mutex, so
 * lines from different threads are not mixed. A shown progress line is erased before anything else
 * is printed, since both streams may end on the same terminal. In JSON mode a row is built from
 * the newest stored result, so the result must be stored before its row is added.
 */
#include "cli/cli_host.h"

#include "rules/text_units.h"

namespace veskaro::cli {

CliHost::CliHost(const CliOptions& options, std::vector<std::string> targets, std::vector<std::string> keywords,
                 std::FILE* out, std::FILE* err, bool showProgress)
    : options_(options),
      targets_(std::move(targets)),
      keywords_(std::move(keywords)),
      out_(out),
      err_(err),
      showProgress_(showProgress) {}

// The caller must already hold mutex_; locking it here again would deadlock. Nothing is written
// unless a progress line is showing, which keeps escape codes out of a redirected stream.
void CliHost::clearProgressLine() {
    if (progressShown_) {
        std::fputs("\r\033[K", err_);
        progressShown_ = false;
    }
}

void CliHost::setBookLabel(const std::string& text) {
    std::lock_guard lock(mutex_);
    book_ = text;
}

void CliHost::updateProgress(int percent) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    // Long names would wrap and break the carriage-return redraw.
    std::string shown = rules::LeftStr(book_, 60);
    // The fixed width keeps the label in one column: 7 is drawn as "  7%" and 100 as "100%". There
    // is no line break, so the flush is needed to make it appear.
    std::fprintf(err_, "\r\033[K%3d%%  %s", percent, shown.c_str());
    std::fflush(err_);
    progressShown_ = true;
}

void CliHost::appendLog(const std::string& line) {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    std::fprintf(err_, "%s\n", line.c_str());
}

void CliHost::logWrite(const std::string& line) {
    if (!options_.trace) return;
    std::lock_guard lock(mutex_);
    clearProgressLine();
    std::fprintf(err_, "%s\n", line.c_str());
}

void CliHost::addRow(const std::string& caption, const std::array<std::string, 5>& subItems) {
    std::lock_guard lock(mutex_);
    ++rows_;
    clearProgressLine();
    if (options_.json) {
        // Only results_ is read here, not the arguments, so results_ must not be empty.
        std::fputs(JsonLine(results_.back()).c_str(), out_);
    } else {
        std::string line = caption;
        for (const auto& item : subItems) line += '\t' + item;
        line += '\n';
        std::fputs(line.c_str(), out_);
    }
    std::fflush(out_);
}

void CliHost::finish() {
    std::lock_guard lock(mutex_);
    clearProgressLine();
}

namespace {

void appendJsonString(std::string& out, std::string_view s) {
    // Re-encoding through UTF-16 replaces bytes that are not UTF-8 (odd file names).
    const std::string clean = rules::ToUtf8(rules::ToUtf16(s));
    out += '"';
    for (const char c : clean) {
        // Bytes of multi-byte characters are negative where char is signed and would pass the test
        // below 0x20; as unsigned values they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

std::string JsonLine(const worker::TsearchResult& r) {
    std::string out = "{\"book\":";
    appendJsonString(out, r.book);
    out += ",\"sheet\":";
    appendJsonString(out, r.sheet);
    out += ",\"size\":" + std::to_string(r.size) + ",\"update\":";
    appendJsonString(out, r.update);
    out += ",\"folder\":";
    appendJsonString(out, r.path);
    out += ",\"hitwords\":";
    appendJsonString(out, r.hitwords);
    out += "}\n";
    return out;
}

}  // namespace veskaro::cli
