// The cost of the cell test per kind of cell text and keyword: folding a text (width,
// then letter case) and matching one keyword in it, as the find index does for every
// cell's text and every shared string. `lowered` is the test as it was before width
// and wildcards: letter case only, a plain substring.
//
//   veskaro_cell_match_bench [--benchmark_... flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rules/cell_pattern.h"

namespace {

// A thousand cell texts of a kind: short and long, as a sheet holds them.
std::vector<std::string> cells(const std::string& word) {
    std::vector<std::string> out;
    for (int i = 0; i < 1000; ++i) {
        std::string text;
        for (int n = 0; n <= i % 12; ++n) text += word + (n % 2 ? " " : std::to_string(i));
        out.push_back(std::move(text));
    }
    return out;
}

std::int64_t bytesOf(const std::vector<std::string>& texts) {
    std::int64_t bytes = 0;
    for (const auto& t : texts) bytes += static_cast<std::int64_t>(t.size());
    return bytes;
}

void matchCells(benchmark::State& state, const std::string& word, const std::string& keyword) {
    const auto texts = cells(word);
    const auto& folder = veskaro::rules::DefaultFolder();
    const veskaro::rules::CellPattern pattern(veskaro::rules::CellPattern::Fold(keyword, folder));
    veskaro::rules::CellFolder cellFolder(folder);
    for (auto _ : state) {
        int found = 0;
        for (const auto& t : texts) found += pattern.matches(cellFolder.fold(t));
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * bytesOf(texts));
}

void lowered(benchmark::State& state, const std::string& word, const std::string& keyword) {
    const auto texts = cells(word);
    const auto& folder = veskaro::rules::DefaultFolder();
    const std::string lowerKeyword = folder.lower(keyword);
    std::string out;
    for (auto _ : state) {
        int found = 0;
        for (const auto& t : texts) {
            folder.lowerInto(t, out);
            found += veskaro::rules::CaseFolder::containsLowered(out, lowerKeyword);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(state.iterations() * bytesOf(texts));
}

const std::string kAscii = "Invoice TOTAL Quetzal";
const std::string kJapanese = "請求書の合計";
const std::string kMixed = "Invoice TOTAL 合計 ｶﾀｶﾅ ＡＢＣ";

}  // namespace

BENCHMARK_CAPTURE(lowered, ascii_plain, kAscii, std::string("absent"));
BENCHMARK_CAPTURE(matchCells, ascii_plain, kAscii, std::string("absent"));
BENCHMARK_CAPTURE(matchCells, ascii_wild, kAscii, std::string("quet*al"));
BENCHMARK_CAPTURE(matchCells, ascii_wild_absent, kAscii, std::string("*a?c*"));
BENCHMARK_CAPTURE(matchCells, ascii_full_width, kAscii, std::string("ＡＢＳＥＮＴ"));
BENCHMARK_CAPTURE(lowered, japanese_plain, kJapanese, std::string("不在"));
BENCHMARK_CAPTURE(matchCells, japanese_plain, kJapanese, std::string("不在"));
BENCHMARK_CAPTURE(matchCells, japanese_wild, kJapanese, std::string("請求*計"));
BENCHMARK_CAPTURE(matchCells, japanese_wild_absent, kJapanese, std::string("*a?c*"));
BENCHMARK_CAPTURE(lowered, mixed_plain, kMixed, std::string("absent"));
BENCHMARK_CAPTURE(matchCells, mixed_plain, kMixed, std::string("absent"));
BENCHMARK_CAPTURE(matchCells, mixed_wild, kMixed, std::string("quet*al"));
BENCHMARK_CAPTURE(matchCells, mixed_wild_absent, kMixed, std::string("*a?c*"));
BENCHMARK_CAPTURE(matchCells, mixed_full_width, kMixed, std::string("ＡＢＳＥＮＴ"));

BENCHMARK_MAIN();
