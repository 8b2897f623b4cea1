// The cost of exporting a result list into a new workbook as the window does it:
// Add, then per cell the address, the put and (on four of six columns) the text
// format, the sheet's font and fitted columns, and showing it, which writes the
// .xlsx file. The viewer is a no-op, so the figure is the engine's alone.
//
//   veskaro_export_bench [--benchmark_... flags]
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/excel/application.h"

namespace {

using veskaro::automation::Application;
using veskaro::automation::Range;
using veskaro::automation::Worksheet;

// Rows shaped like the list's: book, sheet, size, time stamp, folder, hit words.
std::vector<std::array<std::string, 6>> resultRows(int count) {
    std::vector<std::array<std::string, 6>> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::string size = std::to_string(1000 + i * 37);
        size.insert(0, 12 - size.size(), ' ');
        rows.push_back({"report-" + std::to_string(i) + ".xlsx", "請求書 " + std::to_string(i % 7) + " ", size,
                        "2024/01/02 03:04:05", "/home/user/projects/area-" + std::to_string(i % 50) + "/data/",
                        i % 3 == 0 ? "[total]" : "total"});
    }
    return rows;
}

void exportRows(benchmark::State& state) {
    const auto rows = resultRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto app = Application::Create();
        app->setViewerSetting("no-op-viewer");
        app->setViewerStarter([](const auto&, const std::string&) { return true; });
        app->WorkBooks().Add().WorkSheets(1).Activate();
        Worksheet& sheet = app->ActiveSheet();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (std::size_t j = 0; j < rows[i].size(); ++j) {
                const int r = static_cast<int>(i + 1), c = static_cast<int>(j + 1);
                Range cell = sheet.Range(sheet.Cells(r, c).Address());
                sheet.setCells(r, c, rows[i][j]);
                if (c != 3 && c != 4) cell.setNumberFormatLocal("@");
            }
        }
        app->Cells().Select();
        app->Selection().Font().setSize(9);
        app->Selection().Columns().AutoFit();
        sheet.Range(sheet.Cells(1, 1).Address()).Select();
        app->setVisible(true);

        state.PauseTiming();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(sheet.Parent().writtenTo()).parent_path(), ignored);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(exportRows)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
