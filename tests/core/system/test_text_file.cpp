// Files read whole and line by line, by the line rule of the text layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/system/text_file.h"
#include "core/text/lines.h"
#include "line_break_cases.h"

namespace palvenor {
namespace {

using test::kBreakCases;
using test::Lines;

class LoadTextTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-text-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        for (const std::string& path : written_) {
            std::remove(path.c_str());
        }
        std::remove(dir_.c_str());
    }
    std::string Write(const std::string& name, const std::string& content) {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        written_.push_back(path);
        return path;
    }
    // A file as lines, the way a run loads a page too large to keep a copy of.
    static Status LoadLines(const std::string& path, Lines& lines) {
        std::string content = "stale";
        Status loaded = LoadText(path, content);
        if (!loaded.ok()) {
            EXPECT_EQ(content, "") << path;
        }
        std::vector<std::string_view> views;
        SplitLineViews(content, views);
        lines.assign(views.begin(), views.end());
        return loaded;
    }
    std::string dir_;
    std::vector<std::string> written_;
};

// The same files, read line by line.
using ForEachLineTest = LoadTextTest;

TEST_F(LoadTextTest, SplitsTheFile) {
    Lines lines{"stale"};
    ASSERT_TRUE(LoadLines(Write("page", "x\r\n<td>\xE6\x9D\xB1</td>\nz\n"), lines).ok());
    EXPECT_EQ(lines, (Lines{"x", "<td>\xE6\x9D\xB1</td>", "z"}));
}

// Read in pieces as small as one byte, so that a CR LF and a NUL fall across
// the pieces' edges: the lines are those of the whole text.
TEST_F(ForEachLineTest, GivesTheLinesOfTheWholeText) {
    int n = 0;
    for (const auto& c : kBreakCases) {
        const std::string path = Write("case" + std::to_string(n++), c.content);
        for (size_t chunk : {1, 2, 3, 64}) {
            Lines lines;
            ASSERT_TRUE(ForEachLine(
                            path, [&lines](std::string_view line) { lines.emplace_back(line); },
                            Links::kFollow, chunk)
                            .ok());
            EXPECT_EQ(lines, c.lines) << c.content << " in pieces of " << chunk;
        }
    }
}

TEST_F(LoadTextTest, EmptyFileGivesNoLines) {
    Lines lines{"stale"};
    ASSERT_TRUE(LoadLines(Write("empty", ""), lines).ok());
    EXPECT_TRUE(lines.empty());
}

TEST_F(LoadTextTest, ReadsFilesLargerThanOneBuffer) {
    std::string content;
    for (int i = 0; i < 30000; ++i) {
        content += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    }
    Lines lines;
    ASSERT_TRUE(LoadLines(Write("large", content), lines).ok());
    ASSERT_EQ(lines.size(), 30000u);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines[12345], "line 12345");
    EXPECT_EQ(lines.back(), "line 29999");
}

// Both readers say why a path could not be read, and name it.
TEST_F(LoadTextTest, UnreadablePathsFailWithTheReason) {
    const struct {
        std::string path;
        ErrorKind kind;
    } cases[] = {
        {dir_ + "/missing", ErrorKind::kNoSuchFile},
        {dir_ + "/missing/deeper", ErrorKind::kNoSuchFile},
        {dir_, ErrorKind::kIsFolder},
    };
    for (const auto& c : cases) {
        Lines lines{"stale"};
        const Status loaded = LoadLines(c.path, lines);
        ASSERT_FALSE(loaded.ok()) << c.path;
        EXPECT_EQ(loaded.error().kind, c.kind) << c.path;
        EXPECT_EQ(loaded.error().detail, c.path);
        EXPECT_FALSE(loaded.error().system_text.empty()) << c.path;
        EXPECT_TRUE(lines.empty()) << c.path;

        const Status read = ForEachLine(c.path, [](std::string_view) {});
        ASSERT_FALSE(read.ok()) << c.path;
        EXPECT_EQ(read.error(), loaded.error()) << c.path;

        std::string start = "stale";
        const Status started = LoadTextStart(c.path, 16, start);
        ASSERT_FALSE(started.ok()) << c.path;
        EXPECT_EQ(started.error(), loaded.error()) << c.path;
        EXPECT_EQ(start, "") << c.path;
    }
}

// The start of a file, across the reader's buffer and short of it.
TEST_F(LoadTextTest, StartIsTheFirstBytesUpToTheLimit) {
    std::string content;
    for (int i = 0; content.size() < 200000; ++i) {
        content += std::to_string(i) + ",";
    }
    const std::string path = Write("start", content);
    for (const size_t limit : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537},
                               size_t{150000}, content.size(), content.size() + 1}) {
        std::string start = "stale";
        ASSERT_TRUE(LoadTextStart(path, limit, start).ok()) << limit;
        EXPECT_EQ(start, content.substr(0, limit)) << limit;
    }
}

}  // namespace
}  // namespace palvenor
