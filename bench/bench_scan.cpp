// The page scans on realistic pages of the stand-in site, with no network:
// a detail page file read and scanned, and a 2,000-entry result list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/ansi_text.h"
#include "core/page_scan.h"
#include "standin/standin_site.h"

namespace {

using palvenor::standin::DirectoryFor;
using palvenor::standin::Scale;

const palvenor::StopCheck kNeverStop = [] { return false; };

void BM_DetailPageFile(benchmark::State& state) {
    const auto attorney = DirectoryFor(Scale::Full).Entry(12, 3);
    const std::string page = palvenor::standin::DetailPage(attorney);
    const std::string path =
        (std::filesystem::temp_directory_path() / "palvenor-bench-tmp.dat").string();
    std::ofstream(path, std::ios::binary) << page;
    std::string text;
    std::vector<std::string_view> lines;
    for (auto _ : state) {
        palvenor::LoadText(path, text);
        palvenor::SplitLineViews(text, lines);
        benchmark::DoNotOptimize(
            palvenor::ScanDetailLines(lines, "http://127.0.0.1/x", kNeverStop));
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_DetailPageFile);

void BM_ResultList2000(benchmark::State& state) {
    auto entries = DirectoryFor(Scale::Full).AreaEntries(12);
    entries.resize(2000);
    const std::string page = palvenor::standin::ResultListPage("東京都23区", 2000, entries);
    const std::vector<std::string> lines = palvenor::SplitLines(page);
    std::string office, serial;
    for (auto _ : state) {
        int found = 0;
        benchmark::DoNotOptimize(palvenor::FindHitTotal(lines, kNeverStop));
        for (const std::string& line : lines) {
            if (palvenor::IsEntryLine(line)) {
                palvenor::ReadSerials(line, office, serial);
                found += !serial.empty();
            }
        }
        if (found != 2000) {
            state.SkipWithError("the list did not yield 2000 entries");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ResultList2000);

}  // namespace

BENCHMARK_MAIN();
