// Texts the window builds for its boxes: long runs broken for the box's
// width, and the names of an interrupted run's areas.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "ui/box_text.h"
#include "ui/interrupted_run_texts.h"

namespace palvenor::ui {
namespace {

// Holds the window's text builders to exact strings. The first two tests run tables of named rows
// and compare each result whole, so punctuation, spaces and the place of every line break count.
// The last builds one interrupted run by hand and checks both questions asked about it, which draw
// on the same saved position and area list.
TEST(WrapLongRuns, BreaksRunsWiderThanTheBox) {
    // 63 narrow columns leave one free in a box of 64. The two-column あ would end at 65, so the
    // break comes before it and the first line stays at 63.
    const std::string a63(63, 'a');
    const struct {
        const char* name;
        std::string text;
        int columns;
        // The input with line breaks added and nothing removed: separators, commas and spaces stay
        // at the end of the line they close.
        std::string wrapped;
    } cases[] = {
        {"a short path stays whole",
         "保存したファイルを開くプログラムが見つかりませんでした。\n/home/tanaka/弁理士一覧.csv",
         64,
         "保存したファイルを開くプログラムが見つかりませんでした。\n/home/tanaka/弁理士一覧.csv"},
        // 13 + 13 + 21 columns fit in 64, the next folder (23) does not.
        {"a Japanese path after its last separator that fits",
         "/home/tanaka/ドキュメント/特許事務所の調査資料/二〇二四年度の取得結果/弁理士一覧.csv", 64,
         "/home/tanaka/ドキュメント/特許事務所の調査資料/\n二〇二四年度の取得結果/弁理士一覧.csv"},
        {"a Windows path at its backslashes",
         "Z:\\tmp\\取得結果の保存先フォルダー\\二〇二四年度の弁理士一覧\\弁理士一覧.csv", 40,
         "Z:\\tmp\\取得結果の保存先フォルダー\\\n二〇二四年度の弁理士一覧\\弁理士一覧.csv"},
        {"only the run that is too wide, the rest of the line kept",
         "読み取り専用です: /data/取得 結果/とても長いフォルダーの名前です/弁理士一覧.csv", 32,
         "読み取り専用です: /data/取得 結果/\nとても長いフォルダーの名前です/\n弁理士一覧.csv"},
        {"a folder name wider than the box, cut at the width",
         "/srv/" + std::string(70, 'x') + "/弁理士一覧.csv", 64,
         "/srv/\n" + std::string(64, 'x') + "\n" + std::string(6, 'x') + "/弁理士一覧.csv"},
        {"wide characters count two", "/特許事務所の調査資料と取得結果の一覧.csv", 20,
         "/\n特許事務所の調査資料\nと取得結果の一覧.csv"},
        {"a wide character that would cross the edge goes to the next line", a63 + "あ", 64,
         a63 + "\nあ"},
        {"a sentence after its Japanese comma",
         "同じ取得エリアで同じファイルを選んで「取得開始」を押すと、続きから取得できます。", 64,
         "同じ取得エリアで同じファイルを選んで「取得開始」を押すと、\n続きから取得できます。"},
        {"each line on its own", std::string(30, 'b') + "\n" + std::string(30, 'c'), 40,
         std::string(30, 'b') + "\n" + std::string(30, 'c')},
        {"ideographic spaces are spaces", "東京都\u3000" + std::string(10, 'd'), 10,
         "東京都\u3000" + std::string(10, 'd')},
        {"empty", "", 64, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapLongRuns(c.text, c.columns), c.wrapped);
    }
}

// Up to four areas are all named; from five on, three are named and the rest counted, so the count
// is never 1. Names follow area numbers, not the order passed in: {52, 12, 0, 13, 23} names 0, 12
// and 13 and counts 23 and 52.
TEST(AreaNamesText, NamesTheFirstFewAndCountsTheRest) {
    std::vector<int> all(53);
    std::iota(all.begin(), all.end(), 0);
    const struct {
        const char* name;
        std::vector<int> areas;
        std::string text;
    } cases[] = {
        {"one", {12}, "東京都23区"},
        {"three", {0, 1, 2}, "北海道、青森県、岩手県"},
        {"four: the fourth named rather than counted",
         {0, 1, 2, 3},
         "北海道、青森県、岩手県、宮城県"},
        {"in list order", {52, 12, 0, 13, 23}, "北海道、東京都23区、東京都23区以外 ほか 2 地域"},
        {"every area", all, "北海道、青森県、岩手県 ほか 50 地域"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AreaNamesText(c.areas), c.text);
    }
}

TEST(InterruptedRunTexts, SayWhatTheRunKeptAndWhatTheAnswersDo) {
    ResumePoint point;
    point.header = {"/home/tanaka/取得 結果/弁理士一覧.csv", "http://127.0.0.1:9", {0, 3, 12, 40}};
    // Progress follows from the place in the list: 12 comes third of four, so two areas count as
    // done.
    point.at.area = 12;  // 0 and 3 done, 東京都23区 in work
    point.at.records = 136;
    EXPECT_EQ(ResumeQuestionText(point),
              "前回中断した取得の続きから再開しますか？\n"
              "保存済み: 136 件（2 / 4 地域を取得済み）\n"
              "いいえ: ファイルを削除して最初から取得します");
    // The full path goes in, but the question shows only the file name.
    EXPECT_EQ(OtherRunQuestionText(point.header.csv_path, point),
              "弁理士一覧.csv は既に存在します。\n"
              "このファイルには、別の取得エリア（北海道、宮城県、東京都23区、徳島県）で中断した"
              "取得の続きが残っています。\n"
              "上書きすると、その続きは取得できなくなります。\n上書きしますか？");
}

}  // namespace
}  // namespace palvenor::ui
