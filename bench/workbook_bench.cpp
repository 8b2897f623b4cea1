// The cost of one workbook as the search pays it, split into opening and searching.
//
//   veskaro_bench [--benchmark_... flags] [--keywords="quetzal 請求書"] BOOK...
//
// For every BOOK: "open/<name>" opens it and reads its sheet list; "search/<name>"
// is the search's own examination of the workbook (text and sheet names): probe,
// open, every keyword against the cells of every sheet (shapes for the keywords the
// cells miss), close. The corpus of the
// speed benchmark (bench/README.md) has books of every size: a medium one is
// out/bench-corpus/projects/beta/data/medium_0042.xlsx and the like.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "automation/excel/application.h"
#include "worker/book_examination.h"

namespace {

using veskaro::automation::Application;
using veskaro::automation::Workbook;
using veskaro::worker::BookOutcome;
using veskaro::worker::ExamineBook;
using veskaro::worker::Examiner;
using veskaro::worker::SearchRequest;

std::vector<std::string> splitBlanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

void setBytes(benchmark::State& state, const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void openOnly(benchmark::State& state, const std::string& path) {
    auto app = Application::Create();
    for (auto _ : state) {
        Workbook& book = app->WorkBooks().Open(path);
        benchmark::DoNotOptimize(book.sheets().count());
        book.Close();
    }
    setBytes(state, path);
}

// The search's own examination of one workbook: probe, open, every sheet's name,
// cells and shapes, close.
void examine(benchmark::State& state, const std::string& path, const std::vector<std::string>& keywords) {
    SearchRequest request;
    request.searchWords = keywords;
    request.chkText = true;
    request.chkSheetname = true;
    auto app = Application::Create();
    app->setFindHints(keywords);
    Examiner examiner(std::move(app));
    std::size_t hits = 0;
    for (auto _ : state) {
        const BookOutcome outcome = ExamineBook(request, path, examiner);
        hits = outcome.hits.size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit_sheets"] = static_cast<double>(hits);
    setBytes(state, path);
}

bool takeKeywords(std::string_view arg, std::vector<std::string>& keywords) {
    constexpr std::string_view flag = "--keywords=";
    if (arg.substr(0, flag.size()) != flag) return false;
    keywords = splitBlanks(arg.substr(flag.size()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::vector<std::string> keywords = {"quetzal", "請求書"};
    std::vector<std::string> books;
    for (int i = 1; i < argc; ++i) {
        if (!takeKeywords(argv[i], keywords)) books.emplace_back(argv[i]);
    }
    if (books.empty() || keywords.empty()) {
        std::fprintf(stderr, "usage: %s [--benchmark_... flags] [--keywords=\"KW...\"] BOOK...\n", argv[0]);
        return 2;
    }
    for (const std::string& path : books) {
        // Fail here, once, rather than inside a timed loop.
        try {
            auto app = Application::Create();
            app->WorkBooks().Open(path).Close();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
        const std::string name = std::filesystem::path(path).filename().string();
        benchmark::RegisterBenchmark(("open/" + name).c_str(), openOnly, path)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("search/" + name).c_str(), examine, path, keywords)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
