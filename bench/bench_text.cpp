// The text layer on realistic input: one page line cleaned, and the code page
// conversion in MB/s.
#include <benchmark/benchmark.h>

#include <string>

#include "core/text/cp932.h"
#include "core/text/text_clean.h"

namespace {

// One table cell with leading blanks, a tag pair, ideographic spaces and full-width digits, so a
// single call meets all of these together.
const std::string kAddressLine =
    "            <td "
    "class=\"value\">〒100-0005　東京都千代田区丸の内１－２－３　丸の内ビル５階</td>";

void BM_CleanCell(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(palvenor::CleanCell(kAddressLine));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAddressLine.size()));
}
BENCHMARK(BM_CleanCell);

void BM_Utf8ToCp932(benchmark::State& state) {
    std::string text;
    // Whole phrases are appended until the size reaches 64 KiB, so the text may run slightly past
    // it but never ends inside a multi-byte character.
    while (text.size() < 64 * 1024) {
        text += "山田国際特許事務所 Yamada IP Office ０３－１２３４－５６７８ ";
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(palvenor::Utf8ToCp932(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Utf8ToCp932);

}  // namespace

BENCHMARK_MAIN();
