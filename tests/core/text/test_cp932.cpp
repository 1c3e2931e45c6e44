/*
 * Checks the conversions between UTF-8 and code page 932 in both directions. The table test parses
 * the Windows mapping file into one expected byte string per BMP code point and compares each with
 * what Utf8ToCp932 makes of that code point's UTF-8. The parameterised cases pin single choices
 * and ill-formed input, and the last tests cover decoding, with round trips that feed one
 * converter's result to the other.
 */
#include "core/text/cp932.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace palvenor {
namespace {

std::string Hex(std::string_view bytes) {
    std::string out;
    // Room for two digits, the space and the closing NUL.
    char digits[4];
    // As unsigned char, 0x95 prints as "95"; a signed char would be widened to a negative int and
    // print as FFFFFF95, cut short by the buffer.
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        out += digits;
    }
    return out;
}

// Covers the BMP only, in at most three bytes. Surrogates aren't refused here, so the caller has
// to skip them. For U+5F01 the three-byte branch gives 0xE0|0x5, 0x80|0x3C and 0x80|0x01, that is
// E5 BC 81.
std::string EncodeUtf8(char32_t code_point) {
    std::string out;
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code_point >> 6));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | code_point >> 12));
        out.push_back(static_cast<char>(0x80 | (code_point >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
    return out;
}

// The WCTABLE section of the Windows table: "0xUUUU<TAB>0xBBBB<TAB>;comment"
// lines, where values up to 0xFF are single bytes. Code points it leaves out
// convert to the default character "?".
std::vector<std::string> ReadWindowsTable(std::istream& file, int& entries) {
    // Indexed by code point, with "?" already in place for those the table leaves out.
    std::vector<std::string> expected(0x10000, "?");
    entries = 0;
    std::string line;
    bool in_table = false;
    while (std::getline(file, line)) {
        if (line.rfind("WCTABLE", 0) == 0 || line.rfind("ENDCODEPAGE", 0) == 0) {
            // Either keyword line switches the state: WCTABLE turns reading on and ENDCODEPAGE
            // turns it off. Mapping lines of other sections before WCTABLE are thus passed over.
            in_table = line[0] == 'W';
            continue;
        }
        unsigned code_point = 0;
        unsigned code = 0;
        // The blank in the format also matches the tab, and the trailing comment is never read.
        // Lines without two hex values are skipped.
        if (!in_table || std::sscanf(line.c_str(), "0x%x 0x%x", &code_point, &code) != 2) {
            continue;
        }
        std::string bytes;
        // Double-byte codes go lead byte first: 0x95D9 becomes 95 D9, while 0x41 stays one byte.
        if (code > 0xFF) {
            bytes.push_back(static_cast<char>(code >> 8));
        }
        bytes.push_back(static_cast<char>(code & 0xFF));
        // at() throws for a code point above 0xFFFF instead of writing past the table.
        expected.at(code_point) = bytes;
        ++entries;
    }
    return expected;
}

TEST(Cp932Table, WholeBmpMatchesWindows) {
    std::ifstream file(PALVENOR_SHARED_DIR "/data/bestfit932.txt", std::ios::binary);
    if (!file) {
        // The table is optional test data, so a machine without it skips this test rather than
        // failing it.
        GTEST_SKIP() << "Windows code page table not found in " PALVENOR_SHARED_DIR;
    }
    int entries = 0;
    const std::vector<std::string> expected = ReadWindowsTable(file, entries);
    // Guards the comparison itself: with a truncated file or a parsing slip, the "?" defaults
    // would pass for real expectations.
    ASSERT_EQ(entries, 9486);
    int compared = 0;
    int mismatches = 0;
    for (char32_t code_point = 0; code_point < 0x10000; ++code_point) {
        // Surrogates have no well-formed UTF-8; the IllFormed cases cover an encoded one.
        if (code_point >= 0xD800 && code_point <= 0xDFFF) {
            continue;
        }
        ++compared;
        const std::string converted = Utf8ToCp932(EncodeUtf8(code_point));
        if (converted == expected[code_point]) {
            continue;
        }
        // Only the first ten mismatches are printed, but all are counted for the check at the end.
        if (++mismatches <= 10) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(code_point) << ": Windows "
                          << Hex(expected[code_point]) << "from UTF-8 " << Hex(converted);
        }
    }
    // 65536 code points less the 2048 surrogates.
    EXPECT_EQ(compared, 63488);
    EXPECT_EQ(mismatches, 0);
}

struct ConversionCase {
    const char* name;
    std::string utf8;
    std::string cp932;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw contents.
void PrintTo(const ConversionCase& c, std::ostream* out) {
    *out << c.name;
}

class Utf8ToCp932Test : public testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToCp932Test, Converts) {
    const ConversionCase& c = GetParam();
    // Compared as hex, so that a failure shows the bytes even where they aren't printable text.
    EXPECT_EQ(Hex(Utf8ToCp932(c.utf8)), Hex(c.cp932)) << c.name;
}

using namespace std::string_literals;

// GoogleTest takes only letters, digits and underscores here, so "half-width katakana" becomes
// half_width_katakana. Names must still differ after this replacement within one instantiation.
std::string CaseName(const testing::TestParamInfo<ConversionCase>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

// The table's own choices: some characters fall back to a near one (é to e), while close
// lookalikes can differ, as the wave dash gives "?" but the fullwidth tilde 81 60. The nul case
// needs the s suffix, or the string would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Mapped, Utf8ToCp932Test,
    testing::Values(ConversionCase{"empty", "", ""}, ConversionCase{"ascii", "abc 123", "abc 123"},
                    ConversionCase{"nul", "a\0b"s, "a\0b"s},
                    ConversionCase{"kanji", "弁理士", "\x95\xD9\x97\x9D\x8E\x6D"},
                    ConversionCase{"postal mark", "〒", "\x81\xA7"},
                    ConversionCase{"half-width katakana", "ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},
                    ConversionCase{"accent dropped", "é", "e"},
                    ConversionCase{"yen sign", "¥", "\\"},
                    ConversionCase{"guillemet", "«", "\x81\xE1"},
                    ConversionCase{"wave dash refused", "〜", "?"},
                    ConversionCase{"minus sign refused", "−", "?"},
                    ConversionCase{"fullwidth tilde", "～", "\x81\x60"},
                    ConversionCase{"horizontal bar", "―", "\x81\x5C"},
                    ConversionCase{"approx equal, JIS code chosen", "≒", "\x81\xE0"},
                    ConversionCase{"not sign, JIS code chosen", "￢", "\x81\xCA"},
                    ConversionCase{"IBM extension kanji", "髙", "\xFB\xFC"},
                    ConversionCase{"circled digit", "①", "\x87\x40"},
                    ConversionCase{"private use to single byte", "\uF8F0", "\xA0"},
                    ConversionCase{"C1 control", "\u0080", "\x80"},
                    ConversionCase{"greek", "Ω", "\x83\xB6"},
                    ConversionCase{"no form at all", "ĉ", "?"}),
    CaseName);

// Well-formed sequences beyond the BMP keep the rest of the text; structural
// breaks empty it; other ill-formed bytes turn into one "?" each.
INSTANTIATE_TEST_SUITE_P(
    IllFormed, Utf8ToCp932Test,
    testing::Values(ConversionCase{"emoji", "a😀b", "a?b"},
                    ConversionCase{"supplementary kanji", "𠮷野", "?\x96\xEC"},
                    ConversionCase{"two-byte cut short", "ab\xC3", ""},
                    ConversionCase{"three-byte cut short", "ab\xE5\xBC", ""},
                    ConversionCase{"four-byte cut short", "\xF0\x9F\x98", ""},
                    ConversionCase{"bad continuation",
                                   "\xC3"
                                   "A",
                                   ""},
                    ConversionCase{"bad third byte",
                                   "x\xE5\xBC"
                                   "x",
                                   ""},
                    ConversionCase{"bad fourth byte",
                                   "\xF0\x9F\x98"
                                   "A",
                                   ""},
                    ConversionCase{"break after other errors", "\x80\xC3", ""},
                    ConversionCase{"stray continuation",
                                   "a\x80"
                                   "b",
                                   "a?b"},
                    ConversionCase{"two stray continuations", "\xBF\xBF", "??"},
                    ConversionCase{"over-long two-byte",
                                   "a\xC0\x80"
                                   "b",
                                   "a?b"},
                    ConversionCase{"over-long three-byte", "\xE0\x80\xAF", "?"},
                    ConversionCase{"over-long four-byte", "\xF0\x80\x80\x80", "?"},
                    ConversionCase{"encoded surrogate", "\xED\xA0\x80x", "?x"},
                    ConversionCase{"beyond U+10FFFF", "\xF4\x90\x80\x80", "?"},
                    ConversionCase{"lead F5", "\xF5\x80\x80\x80z", "?z"},
                    ConversionCase{"lead F5 broken", "\xF5z", ""},
                    ConversionCase{"byte FF", "\xFFz", "?z"},
                    ConversionCase{"byte F8", "\xF8", "?"}),
    CaseName);

TEST(Cp932ToUtf8, RoundTripsJapaneseText) {
    // 表 and ソ have 5C, the backslash, as their second byte, and the half-width katakana are single
    // bytes among double-byte ones. Only characters that survive both ways belong here; é would
    // come back as e.
    const std::string utf8 = "弁理士 東京都千代田区１－２－３ ｶﾀｶﾅ ①髙 (株) ￥表ソ";
    const std::string cp932 = Utf8ToCp932(utf8);
    // An empty result is how Utf8ToCp932 reports structurally broken UTF-8, so this tells an
    // encoding failure from a decoding one.
    ASSERT_FALSE(cp932.empty());
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
}

TEST(Cp932ToUtf8, ReplacesUndecodableBytes) {
    EXPECT_EQ(Cp932ToUtf8(""), "");
    // The literal is split because \x would otherwise take the b as a further hex digit.
    EXPECT_EQ(Cp932ToUtf8("a\x80"
                          "b"),
              "a\uFFFD"
              "b");
    // A lead byte with nothing after it gives one replacement character.
    EXPECT_EQ(Cp932ToUtf8("ab\x81"), "ab\uFFFD");
    // A space can't be a second byte, so only the lead is replaced and the space is kept.
    EXPECT_EQ(Cp932ToUtf8("\x81 x"), "\uFFFD x");
}

TEST(Cp932ToUtf8, ConvertsLongTextAcrossBufferEnds) {
    std::string utf8;
    for (int i = 0; i < 500; ++i) {
        // Each repeat is 7 bytes in UTF-8 and 5 in code page 932. The odd lengths shift the
        // double-byte characters between even and odd offsets, so they don't stay aligned with a
        // buffer of even size.
        utf8 += "東京a";
    }
    EXPECT_EQ(Cp932ToUtf8(Utf8ToCp932(utf8)), utf8);
}

}  // namespace
}  // namespace palvenor
