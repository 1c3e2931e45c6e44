/*
 * Checks the text functions the program runs on its byte strings, first on code page 932 text,
 * then on UTF-8 table cells, then on values shown in messages. Most tests walk a local table of
 * inputs and expected results and attach the input or a label to each failure, so one bad row does
 * not hide the others. Two tests add random text: one compares a function with a slow reference
 * written here, the other compares two cleaning functions with each other. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/text/cp932.h"
#include "core/text/cp932_text.h"
#include "core/text/lines.h"
#include "core/text/text_clean.h"
#include "core/text/utf8_cell.h"
#include "core/text/visible_text.h"
#include "line_break_cases.h"

namespace palvenor {
namespace {

using namespace std::string_literals;
using test::kBreakCases;
using test::Lines;

// Japanese expectations are written in UTF-8 and compared in code page 932.
std::string InCp932(std::string_view utf8) {
    // A character without a code page 932 form is converted on the expected side too, to whatever
    // Utf8ToCp932 makes of it. Rows that depend on exact bytes spell them as hex escapes instead.
    return Utf8ToCp932(utf8);
}

// --- Byte-string operations ---------------------------------------------------

// Both ranges of lead bytes, their edges, and the single bytes between them.
TEST(IsLeadByte, KnowsBothRangesAndTheirEdges) {
    // The two lead ranges are 81 to 9F and E0 to FC, both ends included. The rows sit on each edge
    // and just outside it, so a comparison that is off by one fails on a named byte.
    const struct {
        // Unsigned on purpose: as a signed char, 0x81 would be negative and fall outside any range
        // written with positive bounds.
        unsigned char byte;
        bool lead;
        const char* what;
    } cases[] = {
        {0x00, false, "NUL"},
        {0x41, false, "A"},
        {0x5C, false, "backslash, also a trail byte"},
        {0x7F, false, "DEL"},
        {0x80, false, "single byte below the first range"},
        {0x81, true, "first lead: symbols, the full-width space"},
        {0x82, true, "hiragana and full-width digits"},
        {0x88, true, "first kanji"},
        {0x9F, true, "last of the first range"},
        {0xA0, false, "single byte above the first range"},
        {0xB1, false, "half-width katakana"},
        {0xDF, false, "last half-width katakana"},
        {0xE0, true, "first of the second range"},
        {0xEA, true, "last JIS level 2 kanji"},
        {0xFA, true, "IBM extensions"},
        {0xFC, true, "last lead"},
        {0xFD, false, "above the second range"},
        {0xFF, false, "FF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsLeadByte(c.byte), c.lead) << c.what;
    }
}

// Bytes up to 0x20 go from both ends, while the ones inside the text stay. The rows starting with
// 81 and A0 also guard the comparison itself: where char is signed these bytes are negative, and a
// plain "less than or equal to space" would drop them.
TEST(Trim, DropsControlBytesAndSpacesOnly) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"  a b  ", "a b"},
        {"\t\r\n x\x01", "x"},
        {" \x1F\x20\n", ""},
        {"\x7Fz\x7F", "\x7Fz\x7F"},
        {"\x81\x40z\x81\x40", "\x81\x40z\x81\x40"},  // full-width spaces stay
        {"\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Trim(c.text), c.trimmed) << '"' << c.text << '"';
    }
}

// Positions count bytes from 1, and 0 means not found, which is also the answer for an empty
// needle. The search has to step by whole characters: 82 81 7C reads as the pair 82 81 and a
// single 7C, so 81 7C is not in it. In 82 81 81 7C the second pair starts at byte 3 and matches.
TEST(Pos, FindsMatchesOnCharacterBoundariesOnly) {
    const struct {
        std::string needle;
        std::string text;
        int position;
    } cases[] = {
        {"b", "abc", 2},
        {"c", "abc", 3},
        {"ab", "aab", 2},
        {"abc", "ab", 0},
        {"", "abc", 0},
        {"a", "", 0},
        {"x", "abc", 0},
        {"\x81\x7C", "\x82\x81\x7C", 0},      // 81 is the trail byte of 82 81
        {"\x81\x7C", "\x82\x81\x81\x7C", 3},  // the next character starts at 3
        {"\\", "\x95\x5C", 0},                // trail byte of 表
        {"\\", "\x95\x5C\\", 3},
        {"\x81", "a\x81", 2},  // a lead byte at the end stands alone
        {"\xB6", "\xB6\xC0", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pos(c.needle, c.text), c.position) << c.needle << " in " << c.text;
    }
}

// Matching resumes behind the text just replaced and never looks at the replacement. "aaa" with
// "aa" to "b" therefore gives "ba", and "aXa" with "a" to "aa" ends as "aaXaa" instead of growing
// forever. Case is ignored for single-byte letters only: 69 and 49 are "i" and "I" alone, but as
// trail bytes after 81 they belong to two different characters. An empty pattern changes nothing.
TEST(ReplaceAllIgnoreCase, ReplacesLeftToRightOnBoundaries) {
    // Some literals are split in two because a hex escape takes every hex digit that follows:
    // "\x40D" would be read as one escape, not as the byte 40 and a "D".
    const struct {
        std::string text;
        std::string pattern;
        std::string replacement;
        std::string result;
    } cases[] = {
        {"Hello hello HELLO", "hello", "bye", "bye bye bye"},
        {"Abc", "B", "[$]", "A[$]c"},
        {"aaa", "aa", "b", "ba"},
        {"aXa", "a", "aa", "aaXaa"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"abc", "abcd", "x", "abc"},
        {"\x81\x69x", "\x81\x69", "(", "(x"},
        {"\x81\x69", "\x81\x49", "X", "\x81\x69"},  // trail byte 'i' is not folded
        {"\x82\x81\x7C-", "\x81\x7C", "-", "\x82\x81\x7C-"},
        {"\x95\x5C\\", "\\", "/", "\x95\x5C/"},
        {"Tel\x81\x40tel", "TEL", "T", "T\x81\x40T"},
        {"A b  c\x81\x40 D", " ", "",
         "Abc\x81\x40"
         "D"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.pattern, c.replacement), c.result)
            << c.text << " / " << c.pattern;
    }
}

// The start counts from 1, and one below 1 is moved to 1 without shortening the count: start -5
// with count 2 still gives "ab". The INT_MAX and INT_MIN rows catch arithmetic such as start +
// count, which would overflow an int.
TEST(Copy, ClipsToTheText) {
    const struct {
        int start;
        int count;
        std::string part;
    } cases[] = {
        {2, 3, "bcd"},
        {1, 6, "abcdef"},
        {0, 2, "ab"},
        {-5, 2, "ab"},
        {6, 5, "f"},
        {7, 1, ""},
        {1, 0, ""},
        {1, -1, ""},
        {INT_MIN, 1, "a"},
        {INT_MAX, 1, ""},
        {1, INT_MAX, "abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Copy("abcdef", c.start, c.count), c.part) << c.start << ", " << c.count;
    }
    EXPECT_EQ(Copy("", 1, 1), "");
}

TEST(StrToIntDef, AcceptsWholeNumbersOnly) {
    // No valid row expects -99, so a fallback cannot be mistaken for a parsed number.
    constexpr int kFallback = -99;
    // Leading spaces are allowed, but not a leading tab or any trailing space. The sign comes
    // before the $ or 0x prefix, and the range is judged with the sign applied: $80000000 is
    // 2147483648, one more than INT_MAX, and falls back, while -$80000000 is exactly INT_MIN.
    const struct {
        std::string text;
        int value;
    } cases[] = {
        {"0", 0},
        {"123", 123},
        {"007", 7},
        {"   42", 42},
        {"+7", 7},
        {"-7", -7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", kFallback},
        {"-2147483649", kFallback},
        {"99999999999999999999", kFallback},
        {"", kFallback},
        {"   ", kFallback},
        {"12 ", kFallback},
        {"1a", kFallback},
        {"1e3", kFallback},
        {"\t5", kFallback},
        {"- 5", kFallback},
        {"+-1", kFallback},
        {"-", kFallback},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-$10", -16},
        {"+0x10", 16},
        {"$7FFFFFFF", INT_MAX},
        {"-$80000000", INT_MIN},
        {"$80000000", kFallback},
        {"$FFFFFFFF", kFallback},
        {"$", kFallback},
        {"0x", kFallback},
        {"$G", kFallback},
        {"0x-1", kFallback},
        {"1F", kFallback},
        {"\x82\x50", kFallback},  // full-width 1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToIntDef(c.text, kFallback), c.value) << '"' << c.text << '"';
    }
}

TEST(SplitLineViews, HandlesEveryBreakKind) {
    // Reused for all cases and not cleared here, so the comparison also shows that each call
    // replaces the lines of the one before.
    std::vector<std::string_view> views;
    for (const auto& c : kBreakCases) {
        SplitLineViews(c.content, views);
        EXPECT_EQ(Lines(views.begin(), views.end()), c.lines) << c.content;
        // The callback form must yield the same lines in the same order as the vector form, so
        // both are held to one expected list.
        Lines given;
        ForEachLineOf(c.content, [&given](std::string_view line) { given.emplace_back(line); });
        EXPECT_EQ(given, c.lines) << c.content;
    }
}

// --- Cell cleaning ------------------------------------------------------------

TEST(StripTags, RemovesEveryTag) {
    // A tag runs from a "<" to the next ">", whatever lies between: in "a<b<c>d" the piece "<b<c>"
    // goes and "ad" is left. Without a closing ">" the "<" is ordinary text, as is a ">" that
    // closes nothing. Entities are not decoded, so "&lt;" cannot turn into a new tag.
    const struct {
        std::string utf8;
        std::string stripped;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"<td class=name>東京</td>", "東京"},
        {"a<b<c>d", "ad"},
        {"a<b", "a<b"},
        {"a>b", "a>b"},
        {"<>", ""},
        {"x<!-- c -->y", "xy"},
        {"a < b > c", "a  c"},
        {"<a title=\"弁理士 東京\">x</a>", "x"},
        {"&amp;<b>&lt;</b>", "&amp;&lt;"},
        {"<b>a</b>>", "a>"},
        {"<a>b<", "b<"},
        {"表<b>ソ</b>", "表ソ"},  // trail bytes 5C next to tags
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StripTags(InCp932(c.utf8)), InCp932(c.stripped)) << c.utf8;
    }
}

// Input and result are both UTF-8 here, so nothing is converted before comparing. Full-width
// letters stay although full-width digits are narrowed. The bytes EF BC in the last row are how a
// full-width digit begins, so they check that a match needs all three bytes.
TEST(NormalizeWidth, NarrowsTheListedCharactersOnly) {
    const struct {
        std::string utf8;
        std::string normalized;
    } cases[] = {
        {"", ""},
        {"０３－１２３－４５", "03-123-45"},
        {"（株）", "(株)"},
        {"ＡＢＣ", "ＡＢＣ"},
        {"０１２３４５６７８９", "0123456789"},
        {"東京都　千代田区‐１", "東京都 千代田区-1"},
        // No code page 932 form is any of the listed ones: each stays.
        {"ｰ−―～〜", "ｰ−―～〜"},
        {"𠮷０", "𠮷0"},
        // A sequence cut short stays as it is.
        {"a\xEF\xBC", "a\xEF\xBC"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizeWidth(c.utf8), c.normalized) << c.utf8;
    }
}

// Fifteen replace-alls in a row, each on the previous result.
std::string NormalizeByReplacing(std::string text) {
    static const char* const kFullWidth[] = {"　", "－", "‐",  "（", "）", "１", "２", "３",
                                             "４", "５", "６", "７", "８", "９", "０"};
    static const char* const kAscii[] = {" ", "-", "-", "(", ")", "1", "2", "3",
                                         "4", "5", "6", "7", "8", "9", "0"};
    // The order of the fifteen passes does not matter, because no ASCII result is itself one of
    // the characters searched for.
    for (int i = 0; i < 15; ++i) {
        const std::string_view from = kFullWidth[i];
        // Each replacement is a single byte, so at + 1 is the first byte behind it. A byte search
        // is enough, since in UTF-8 a whole character never matches from the middle of another
        // one.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
            text.replace(at, from.size(), kAscii[i]);
        }
    }
    return text;
}

TEST(NormalizeWidth, EqualsTheFifteenReplacementsOnMixedText) {
    // Whole characters next to each other and to ASCII.
    const std::string pieces[] = {"　", "－", "‐", "（", "）", "１", "９", "０", "ａ",
                                  "i",  "a",  " ", "東", "𠮷", "−",  "〜", "ｰ"};
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 random(932);
    // Both bounds are inclusive, hence the - 1.
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int i = 0; i < 12; ++i) {
            text += pieces[piece(random)];
        }
        // ASSERT ends the test at the first difference instead of reporting thousands of similar
        // ones.
        ASSERT_EQ(NormalizeWidth(text), NormalizeByReplacing(text)) << text;
    }
}

// The line comes in as UTF-8 and the cell goes out in code page 932. Spaces are trimmed inside the
// tags as well as outside: "<td> x </td>" gives "x", so trimming before the tags are removed would
// not be enough. A sequence cut short costs the whole cell, not just the broken character.
TEST(CleanCell, TrimsConvertsAndStrips) {
    const struct {
        std::string line;
        std::string cell;
    } cases[] = {
        {"    <td>弁理士</td>", "弁理士"},
        {"\t<td>　東京　</td>\r", "　東京　"},  // full-width spaces stay
        {"<td> x </td>", "x"},
        {"   ", ""},
        {"<td>a😀b</td>", "a?b"},    // one "?" for a character beyond U+FFFF
        {"<td>\xE5\xBC</td>", ""},  // broken UTF-8 empties the cell
        {"<td>é&amp;«</td>", "e&amp;«"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanCell(c.line), InCp932(c.cell)) << c.line;
    }
}

// The UTF-8 value in code page 932 is the code page 932 value: the
// Shift-JIS file stays what it was while the scans keep UTF-8.
TEST(CleanUtf8Cell, AgreesWithTheCodePage932Cell) {
    const std::string lines[] = {
        "    <td>弁理士</td>",
        "\t<td>　東京　</td>\r",
        "<td> x </td>",
        "   ",
        "<td>a😀b</td>",
        "<td>\xE5\xBC</td>",
        "<td>\xE5\xBC",
        "<td>é&amp;«</td>",
        "<td>\x80\xC0\xAF\xED\xA0\x80中野</td>",
        "<td class=\"v\">〒100−0001　千代田〜</td>",
        "<td>ﾀｶﾊｼ ﾀﾛｳ</td>",
        "<b>=SUM(A1)</b>",
        "<td>\xF4\x90\x80\x80x</td>",
        "\xF0\x9F\x98",
    };
    // CleanCell supplies the expected value, so a new line can be added to the list without
    // working out its result.
    for (const std::string& line : lines) {
        EXPECT_EQ(InCp932(CleanUtf8Cell(line)), CleanCell(line)) << line;
    }
    // Random lines of tags, spaces, ill-formed bytes and characters of every
    // width.
    const std::string pieces[] = {"<",    ">",        "<td>", " ",    "\t", "　",
                                  "a",    "é",        "東",   "𠮷",   "−",  "\x80",
                                  "\xE3", "\xC0\xAF", "ｱ",    "\xFF", "\"", "\xEF\xBF\xBD"};
    std::mt19937 random(65001);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    for (int round = 0; round < 5000; ++round) {
        std::string line;
        for (int i = 0; i < 10; ++i) {
            line += pieces[piece(random)];
        }
        ASSERT_EQ(InCp932(CleanUtf8Cell(line)), CleanCell(line)) << line;
    }
}

// Looks at the UTF-8 result directly, because the comparison above cannot tell a kept character
// from one already turned into "?". Two kinds of damage differ: a stray byte becomes U+FFFD and
// the rest survives, while a sequence cut short empties the cell.
TEST(CleanUtf8Cell, KeepsThePageText) {
    const struct {
        std::string line;
        std::string cell;
    } cases[] = {
        {"<td>𠮷田　恵子</td>", "𠮷田　恵子"},
        {"<td>〒100−0001</td>", "〒100−0001"},
        {"<td>東京〜大阪</td>", "東京〜大阪"},
        {"<td>Café</td>", "Café"},
        {"<td>\x80中野</td>", "\xEF\xBF\xBD中野"},  // a stray byte: U+FFFD
        {"<td>山田\xE3\x81</td>", ""},              // cut short: empty
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CleanUtf8Cell(c.line), c.cell) << c.line;
    }
}

// The postcode's cut: code page 932 bytes, never inside a character.
TEST(Cp932Prefix, CountsCodePage932BytesAndKeepsCharactersWhole) {
    const struct {
        std::string utf8;
        std::string prefix;
    } cases[] = {
        {"〒100-0001 東京", "〒100-0001 "},   {"〒100-0001　東京", "〒100-0001"},
        {"〒100−0001　東京", "〒100−0001"},  // U+2212 is one "?"
        {"〒５３０－０００１", "〒５３０－"}, {"〒𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷", "〒𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷"},
        {"〒ｱｲｳｴｵｶｷｸｹｺ", "〒ｱｲｳｴｵｶｷｸｹ"},      {"〒1", "〒1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(c.utf8.substr(0, Cp932Prefix(c.utf8, 11))), c.prefix) << c.utf8;
    }
}

TEST(SplitText, AppendsNonEmptyFields) {
    const struct {
        std::string text;
        std::string delimiter;
        Lines fields;
    } cases[] = {
        {"3:13:43", ":", {"3", "13", "43"}},
        {"1:1", ":", {"1", "1"}},
        {"10:99", ":", {"10", "99"}},
        {"abc", ":", {"abc"}},
        {"", ":", {}},
        {":", ":", {}},
        {":a::b:", ":", {"a", "b"}},
        {"a", "::", {"a"}},
        {"a<>b<><>c", "<>", {"a", "b", "c"}},
        {"\x95\x5C\\x", "\\", {"\x95\x5C", "x"}},  // 表's trail byte is no delimiter
    };
    for (const auto& c : cases) {
        // New for each case, since SplitText appends to what is already there.
        Lines fields;
        SplitText(c.text, c.delimiter, fields);
        EXPECT_EQ(fields, c.fields) << c.text;
    }
}

// Callers may collect several texts into one list: the call must leave "x" in front and add its
// own fields behind it.
TEST(SplitText, KeepsEarlierElements) {
    Lines fields{"x"};
    SplitText("1:2", ":", fields);
    EXPECT_EQ(fields, (Lines{"x", "1", "2"}));
}

// --- Values in messages --------------------------------------------------------

// Nothing a page, a file or the system hands over may drive the terminal or
// break a message's lines; what a reader needs to see stays as it is.
TEST(VisibleText, WritesOutEveryControlCharacter) {
    const struct {
        // Labels the failure in place of the value, which may hold control bytes.
        const char* name;
        std::string value;
        std::string shown;
    } cases[] = {
        {"plain address", "http://127.0.0.1:8080/area/search2.php?&serial=7",
         "http://127.0.0.1:8080/area/search2.php?&serial=7"},
        {"Japanese text", "弁理士一覧 フォルダー/東京都23区", "弁理士一覧 フォルダー/東京都23区"},
        {"backslash of a Windows path", "C:\\Users\\弁理士\\out.csv", "C:\\Users\\弁理士\\out.csv"},
        {"escape sequence", "s\x1b[2J\x1b]0;owned\x07", "s\\x1b[2J\\x1b]0;owned\\x07"},
        {"carriage return", "ok\rFAKE", "ok\\x0dFAKE"},
        {"line feed inside a value", "a\npalvenor-cli: 0 件", "a\\x0apalvenor-cli: 0 件"},
        {"tab and NUL", "a\tb"s + '\0' + "c", "a\\x09b\\x00c"},
        {"DEL",
         "a\x7f"
         "b",
         "a\\x7fb"},
        {"C1 controls in UTF-8",
         "\xc2\x9b"
         "31m\xc2\x80\xc2\x9f",
         "\\u009b31m\\u0080\\u009f"},
        {"first character past C1", "\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9"},
        {"lone C1 byte",
         "a\x9b"
         "31m",
         "a\\x9b31m"},
        {"escape spelled the long way", "\xc0\x9b", "\\xc0\\x9b"},
        {"character cut at the end", "東\xe4\xba", "東\\xe4\\xba"},
        {"code page 932 bytes", "\x93\x8c\x8b\x9e", "\\x93\\x8c\\x8b\\x9e"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VisibleText(c.value), c.shown) << c.name;
    }
}

}  // namespace
}  // namespace palvenor
