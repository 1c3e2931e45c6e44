// The page scans on realistic pages of the stand-in site, with no network:
// a detail page file read and scanned, and a 2,000-entry result list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/site/detail_page.h"
#include "core/site/result_list.h"
#include "core/system/text_file.h"
#include "core/text/lines.h"
#include "standin/standin_site.h"

namespace {

using palvenor::standin::DirectoryFor;
using palvenor::standin::Scale;

const palvenor::StopCheck kNeverStop = [] { return false; };

// One attorney after another, as a run meets them: the cleaned lines are
// remembered across pages as in a run, and only the site's template repeats.
void BM_DetailPageFile(benchmark::State& state) {
    constexpr int kPages = 64;
    std::vector<std::string> paths;
    size_t bytes = 0;
    for (int i = 0; i < kPages; ++i) {
        const std::string page =
            palvenor::standin::DetailPage(DirectoryFor(Scale::Full).Entry(12, i));
        paths.push_back((std::filesystem::temp_directory_path() /
                         ("palvenor-bench-" + std::to_string(i) + ".dat"))
                            .string());
        std::ofstream(paths.back(), std::ios::binary) << page;
        bytes += page.size();
    }
    palvenor::CleanedLines cleaned;
    std::string text;
    std::vector<std::string_view> lines;
    size_t next = 0;
    for (auto _ : state) {
        if (!palvenor::LoadText(paths[next++ % kPages], text).ok()) {
            state.SkipWithError("a page file could not be read");
            break;
        }
        palvenor::SplitLineViews(text, lines);
        benchmark::DoNotOptimize(palvenor::ScanDetailLines(lines, "http://127.0.0.1/x", cleaned));
    }
    for (const std::string& path : paths) {
        std::remove(path.c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes / kPages));
}
BENCHMARK(BM_DetailPageFile);

void BM_ResultList2000(benchmark::State& state) {
    auto entries = DirectoryFor(Scale::Full).AreaEntries(12);
    entries.resize(2000);
    const std::string page = palvenor::standin::ResultListPage("東京都23区", 2000, entries);
    std::vector<std::string_view> lines;
    palvenor::SplitLineViews(page, lines);
    for (auto _ : state) {
        palvenor::ResultListReader reader(kNeverStop);
        for (std::string_view line : lines) {
            reader.AddLine(line);
        }
        benchmark::DoNotOptimize(reader.AnnouncedCount());
        if (reader.Entries().size() != 2000 || reader.Entries().back().serial.empty()) {
            state.SkipWithError("the list did not yield 2000 entries");
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ResultList2000);

}  // namespace

BENCHMARK_MAIN();
