// The cost of one workbook as the search pays it, split into opening and searching.
//
//   veskaro_bench [--benchmark_... flags] [--keywords="quetzal 請求書"] BOOK...
//
// For every BOOK: "open/<name>" opens it and reads its sheet list; "search/<name>"
// does what the search does per workbook: open, every keyword against the cells of
// every sheet (shapes for the keywords the cells miss), close. The corpus of the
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

namespace {

using veskaro::automation::Application;
using veskaro::automation::Workbook;
using veskaro::automation::Worksheet;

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

bool shapesHold(Application& app, Worksheet& sheet, const std::string& keyword) {
    auto& shapes = sheet.shapes();
    for (int k = 1; k <= shapes.count(); ++k) {
        const auto& entry = shapes.item(k)->entry();
        if (entry.hasTextFrame && app.folder().contains(entry.text, keyword)) return true;
    }
    return false;
}

// The sheets where every keyword hits, the rule of the search without sheet names.
int hitSheets(Application& app, Workbook& book, const std::vector<std::string>& keywords) {
    int hits = 0;
    auto& sheets = book.sheets();
    for (int i = 1; i <= sheets.count(); ++i) {
        Worksheet& sheet = sheets.item(i);
        std::size_t found = 0;
        for (const std::string& keyword : keywords) {
            bool inCells = false;
            try {
                inCells = sheet.cells().find(keyword).has_value();
            } catch (const veskaro::automation::EOleSysError&) {
                // chart sheets and unreadable cells: only shapes can hold it
            }
            if (inCells || shapesHold(app, sheet, keyword)) ++found;
        }
        if (found > 0 && found == keywords.size()) ++hits;
    }
    return hits;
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

void openAndSearch(benchmark::State& state, const std::string& path, const std::vector<std::string>& keywords) {
    auto app = Application::Create();
    app->setFindHints(keywords);
    int hits = 0;
    for (auto _ : state) {
        Workbook& book = app->WorkBooks().Open(path);
        hits = hitSheets(*app, book, keywords);
        benchmark::DoNotOptimize(hits);
        book.Close();
    }
    state.counters["hit_sheets"] = hits;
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
        benchmark::RegisterBenchmark(("search/" + name).c_str(), openAndSearch, path, keywords)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
