// The cost of lowering cell texts for matching, per kind of text: every cell's text
// and every shared string passes through it once per search.
//
//   veskaro_lower_case_bench [--benchmark_... flags]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rules/containment.h"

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

void lowerCells(benchmark::State& state, const std::string& word) {
    const auto texts = cells(word);
    std::int64_t bytes = 0;
    for (const auto& t : texts) bytes += static_cast<std::int64_t>(t.size());
    const auto& folder = veskaro::rules::DefaultFolder();
    std::string out;
    for (auto _ : state) {
        for (const auto& t : texts) {
            folder.lowerInto(t, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

}  // namespace

BENCHMARK_CAPTURE(lowerCells, ascii, std::string("Invoice TOTAL"));
BENCHMARK_CAPTURE(lowerCells, japanese, std::string("請求書の合計"));
BENCHMARK_CAPTURE(lowerCells, greek, std::string("ΟΔΟΣ Σοφία"));
BENCHMARK_CAPTURE(lowerCells, ascii_then_japanese, std::string("Invoice TOTAL 合計"));

BENCHMARK_MAIN();
