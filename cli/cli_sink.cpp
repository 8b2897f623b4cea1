#include "cli/cli_sink.h"


#include "rules/text_units.h"

namespace veskaro::cli {

CliSink::CliSink(const CliOptions& options, std::FILE* out, std::FILE* err, bool showProgress)
    : options_(options), out_(out), err_(err), showProgress_(showProgress) {}

void CliSink::clearProgressLine() {
    if (progressShown_) {
        std::fputs("\r\033[K", err_);
        progressShown_ = false;
    }
}

void CliSink::label(worker::ProgressLabel which, const std::string& text) {
    if (!showProgress_ || which != worker::ProgressLabel::Book) return;
    std::lock_guard lock(mutex_);
    book_ = text;
}

void CliSink::progress(int percent) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    // Long names would wrap and break the carriage-return redraw.
    std::string shown = rules::LeftStr(book_, 60);
    std::fprintf(err_, "\r\033[K%3d%%  %s", percent, shown.c_str());
    std::fflush(err_);
    progressShown_ = true;
}

void CliSink::openError(const std::string& line) {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    std::fprintf(err_, "%s\n", line.c_str());
}

void CliSink::trace(const std::string& line) {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    std::fprintf(err_, "%s\n", line.c_str());
}

bool CliSink::result(const worker::TsearchResult& r) {
    std::lock_guard lock(mutex_);
    ++rows_;
    clearProgressLine();
    if (options_.json) {
        std::fputs(JsonLine(r).c_str(), out_);
    } else {
        const auto texts = worker::RowTexts(r);
        std::string line = texts[0];
        for (std::size_t i = 1; i < texts.size(); ++i) line += '\t' + texts[i];
        line += '\n';
        std::fputs(line.c_str(), out_);
    }
    // A reader at the end of a pipe sees each hit as it is found.
    std::fflush(out_);
    return true;
}

void CliSink::finished(const worker::RunSummary& summary) {
    if (summary.failure.empty()) return;
    std::lock_guard lock(mutex_);
    clearProgressLine();
    std::fprintf(err_, "veskaro-grep: the search ended early: %s\n", summary.failure.c_str());
}

void CliSink::finish() {
    std::lock_guard lock(mutex_);
    clearProgressLine();
    std::fflush(out_);
}

namespace {

void appendJsonString(std::string& out, std::string_view s) {
    // Re-encoding through UTF-16 replaces bytes that are not UTF-8 (odd file names).
    const std::string clean = rules::ToUtf8(rules::ToUtf16(s));
    out += '"';
    for (const char c : clean) {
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
