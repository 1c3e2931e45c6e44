// The run journal's text: what the writer functions put down reads back the
// same, and a journal that is cut short or spoilt is read as far as it is
// whole or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config/areas.h"
#include "core/journal/journal_format.h"
#include "core/journal/page_failure.h"
#include "core/site/result_list.h"

namespace palvenor {
namespace {

// Every byte value once, so that each escape and each raw byte is met.
std::string AllBytes() {
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte) {
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

const char kJapanesePath[] = "/home/利用者/取得 結果/100%\n弁理士一覧 %41\r.csv";
const char kWindowsPath[] = "C:\\Users\\利用者\\取得 結果\\弁理士一覧%20.csv";

// A journal as a run writes it, and where each of its lines ends.
struct Written {
    std::string text;
    size_t header_end = 0;
    std::vector<size_t> failure_ends;
    std::vector<size_t> checkpoint_ends;
};

// Each checkpoint goes after the failures it counts; failures beyond the last
// one's count follow it, as when a kill comes before the next checkpoint.
Written Write(const JournalContents& contents) {
    Written written;
    written.text = HeaderText(contents.header);
    written.header_end = written.text.size();
    size_t failures_written = 0;
    const auto write_failures = [&](size_t up_to) {
        for (; failures_written < up_to; ++failures_written) {
            written.text += FailureLine(contents.failures[failures_written]);
            written.failure_ends.push_back(written.text.size());
        }
    };
    for (const RunCheckpoint& point : contents.checkpoints) {
        write_failures(static_cast<size_t>(point.failures));
        written.text += CheckpointLine(point);
        written.checkpoint_ends.push_back(written.text.size());
    }
    write_failures(contents.failures.size());
    return written;
}

void ExpectSameContents(const JournalContents& got, const JournalContents& want) {
    EXPECT_EQ(got.header, want.header);
    EXPECT_EQ(got.failures, want.failures);
    EXPECT_EQ(got.checkpoints, want.checkpoints);
}

PageFailure Failure(std::string address, ErrorKind kind, std::string detail,
                    std::string system_text) {
    return PageFailure{std::move(address), Error{kind, std::move(detail), std::move(system_text)}};
}

RunCheckpoint Point(int area, int entries_done, ListEntry last, std::int64_t length,
                    std::uint64_t hash, int records, int failures) {
    return RunCheckpoint{area, entries_done, std::move(last), length, hash, records, failures};
}

// One failure of every kind, its text fields in each shape a run can leave:
// all set, all empty, and spaces, controls, '%' and bytes above 0x7f.
std::vector<PageFailure> EveryKindOfFailure() {
    const std::string shapes[][3] = {
        {"https://example.jp/検索?id=1&q=a b", "example.jp", "接続できません"},
        {"", "", ""},
        {"https://example.jp/%E5%BC%81", "100% done\r\n", "\t\x01\x1f\x7f"},
        {AllBytes(), "/home/利用者/取得 結果/弁理士一覧.csv", AllBytes()},
    };
    std::vector<PageFailure> failures;
    for (int kind = 0; kind <= static_cast<int>(kLastErrorKind); ++kind) {
        const auto& shape = shapes[kind % std::size(shapes)];
        failures.push_back(Failure(shape[0], static_cast<ErrorKind>(kind), shape[1], shape[2]));
    }
    return failures;
}

struct RoundTripCase {
    const char* name;
    JournalContents contents;
};

std::vector<RoundTripCase> RoundTripCases() {
    const JournalHeader japanese{kJapanesePath, "https://example.jp/検索 %20?a=1", {0, 12, 52}};
    std::vector<int> every_area;
    for (int area = 0; area < kAreaCount; ++area) {
        every_area.push_back(area);
    }
    return {
        {"first checkpoint of a run, nothing done", {japanese, {}, {Point(0, 0, {}, 0, 0, 0, 0)}}},
        {"Windows path, empty site, every area",
         {{kWindowsPath, "", every_area}, {}, {Point(kAreaCount, 0, {}, 41, 1, 1, 0)}}},
        {"control bytes and every byte in the header",
         {{AllBytes(), AllBytes(), {52}}, {}, {Point(52, 1, {"1", "2"}, 9, 9, 1, 0)}}},
        {"last entry empty, half set, set",
         {japanese,
          {},
          {Point(0, 0, {}, 120, 0x0123456789abcdefULL, 0, 0),
           Point(0, 1, {"事務所 0001", ""}, 240, 0xfedcba9876543210ULL, 1, 0),
           Point(12, 2, {"", "%"}, 360, 2, 2, 0),
           Point(12, 3, {"事務所\t0002", "弁理士%0A12"}, 480, 3, 3, 0)}}},
        {"largest numbers",
         {japanese,
          {},
          {Point(kAreaCount, INT_MAX, {AllBytes(), AllBytes()}, INT64_MAX, UINT64_MAX, INT_MAX,
                 0)}}},
        {"failures of every kind before one checkpoint",
         {japanese,
          EveryKindOfFailure(),
          {Point(12, 7, {"A", "B"}, 5000, 0xcbf29ce484222325ULL, 40,
                 static_cast<int>(EveryKindOfFailure().size()))}}},
        {"failures between checkpoints and after the last",
         {japanese,
          {Failure("https://example.jp/1", ErrorKind::kTimedOut, "example.jp", ""),
           Failure("https://example.jp/2", ErrorKind::kHttpStatus, "503", "Service Unavailable"),
           Failure("https://example.jp/3", ErrorKind::kCutShort, "", ""),
           Failure("https://example.jp/4", ErrorKind::kUnexpected, "", "std::bad_alloc")},
          {Point(0, 0, {}, 100, 1, 0, 0), Point(0, 5, {"1", "2"}, 200, 2, 4, 1),
           Point(0, 5, {"1", "2"}, 200, 2, 4, 1), Point(12, 0, {}, 300, 3, 6, 3)}}},
    };
}

TEST(JournalFormat, WhatIsWrittenReadsBackTheSame) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        const Written written = Write(c.contents);
        const Result<JournalContents> parsed = ParseJournal(written.text);
        ASSERT_TRUE(parsed.ok()) << written.text;
        ExpectSameContents(*parsed, c.contents);
        EXPECT_EQ(JournalCsvPath(written.text), c.contents.header.csv_path);
        // A field's bytes never split its line.
        const auto lines =
            static_cast<size_t>(std::count(written.text.begin(), written.text.end(), '\n'));
        EXPECT_EQ(lines, 4 + c.contents.failures.size() + c.contents.checkpoints.size());
    }
}

// A kill can stop a write after any byte: the journal is read as far as its
// whole lines go, and is no journal until its first checkpoint is whole.
TEST(JournalFormat, CutAfterAnyByteKeepsTheWholeLines) {
    for (const RoundTripCase& c : RoundTripCases()) {
        if (c.contents.checkpoints.size() < 2) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const Written written = Write(c.contents);
        ASSERT_LT(written.text.size(), 4096u);
        for (size_t cut = 0; cut <= written.text.size(); ++cut) {
            const Result<JournalContents> parsed =
                ParseJournal(std::string_view(written.text).substr(0, cut));
            if (cut < written.checkpoint_ends.front()) {
                ASSERT_FALSE(parsed.ok()) << cut;
                EXPECT_EQ(parsed.error().kind, ErrorKind::kJournalDamaged) << cut;
                continue;
            }
            ASSERT_TRUE(parsed.ok()) << cut;
            const auto whole = [cut](const std::vector<size_t>& ends) {
                return static_cast<size_t>(std::count_if(ends.begin(), ends.end(),
                                                         [cut](size_t end) { return end <= cut; }));
            };
            JournalContents want = c.contents;
            want.failures.resize(whole(written.failure_ends));
            want.checkpoints.resize(whole(written.checkpoint_ends));
            ExpectSameContents(*parsed, want);
        }
    }
}

// The lines as docs/design.md describes them, so that a journal left by an earlier
// build stays readable.
TEST(JournalFormat, LinesAsDocumented) {
    EXPECT_EQ(
        HeaderText({"/home/利用者/取得 結果/弁理士一覧.csv", "https://example.jp/", {0, 3, 12}}),
        "palvenor-journal 1\n"
        "csv =/home/利用者/取得%20結果/弁理士一覧.csv\n"
        "site =https://example.jp/\n"
        "areas 0,3,12\n");
    EXPECT_EQ(FailureLine(Failure("https://example.jp/a b", ErrorKind::kHttpStatus, "100%",
                                  std::string("x\0\x7f", 3))),
              "F =https://example.jp/a%20b 4 =100%25 =x%00%7F\n");
    EXPECT_EQ(CheckpointLine(Point(12, 3, {"A 1", ""}, 1234, 0xff, 7, 2)),
              "C 12 3 =A%201 = 1234 00000000000000ff 7\n");
}

// The form line follows the areas for every form but the Shift-JIS CSV, whose
// journal reads as one written before there was a choice; a journal with no
// form line is the Shift-JIS CSV's.
TEST(JournalFormat, FormLine) {
    const std::string head =
        HeaderText({"/home/利用者/取得 結果/弁理士一覧.xlsx", "https://example.jp/", {0}});
    const std::string point = CheckpointLine(Point(0, 0, {}, 0, 0, 0, 0));
    for (const FileFormInfo& info : kFileForms) {
        SCOPED_TRACE(info.option);
        JournalHeader header{
            "/home/利用者/取得 結果/弁理士一覧.xlsx", "https://example.jp/", {0}, info.form};
        const std::string text = HeaderText(header);
        EXPECT_EQ(text,
                  info.form == FileForm::kShiftJisCsv ? head : head + "form " + info.option + "\n");
        const Result<JournalContents> parsed = ParseJournal(text + point);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed->header, header);
        EXPECT_EQ(parsed->checkpoints.size(), 1u);
    }
    for (const std::string line : {"form sjis", "form csv", "form XLSX", "form", "form ",
                                   "form xlsx ", "form =xlsx", "form xlsx utf8"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseJournal(head + line + "\n" + point).ok());
    }
    EXPECT_FALSE(ParseJournal(head + point + "form xlsx\n").ok())
        << "a form line after a checkpoint";
}

// The previous file a run compares with follows the form line; a run that
// compares with none writes no such line, so its journal reads as before.
TEST(JournalFormat, PreviousLine) {
    const std::string csv = "/home/利用者/取得 結果/弁理士一覧.csv";
    const std::string point = CheckpointLine(Point(0, 0, {}, 0, 0, 0, 0));
    const std::string head = HeaderText({csv, "https://example.jp/", {0}});
    const struct {
        FileForm form;
        JournalPrevious previous;
        const char* line;
    } cases[] = {
        {FileForm::kShiftJisCsv,
         {csv, 0x0123456789abcdef, 4096, true, true},
         "previous =/home/利用者/取得%20結果/弁理士一覧.csv 0123456789abcdef 4096 update report\n"},
        {FileForm::kUtf8Csv,
         {"/tmp/前回 (1).csv", 0xff, 0, false, false},
         "previous =/tmp/前回%20(1).csv 00000000000000ff 0 compare no-report\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        JournalHeader header{csv, "https://example.jp/", {0}, c.form, c.previous};
        const std::string form_line = c.form == FileForm::kShiftJisCsv
                                          ? ""
                                          : "form " + std::string(InfoOf(c.form).option) + "\n";
        const std::string text = HeaderText(header);
        EXPECT_EQ(text, head + form_line + c.line);
        const Result<JournalContents> parsed = ParseJournal(text + point);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed->header, header);
    }
    for (const std::string line :
         {"previous =/a 00ff 1 update", "previous =/a 00ff -1 update report",
          "previous = 00ff 1 update report", "previous =/a zz 1 update report",
          "previous =/a 00ff 1 refresh report", "previous =/a 00ff 1 update yes",
          "previous =/a 00ff 1 update report extra"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseJournal(head + line + "\n" + point).ok());
    }
    EXPECT_FALSE(ParseJournal(head + point + "previous =/a 00ff 1 update report\n").ok())
        << "a previous line after a checkpoint";
}

const std::string kHead =
    "palvenor-journal 1\n"
    "csv =/home/利用者/取得%20結果/100%25%0A弁理士一覧.csv\n"
    "site =https://example.jp/検索\n"
    "areas 0,12,52\n";
const std::string kPoint = "C 12 3 =A%2001 =弁%0D理 1234 00000000000000ff 7\n";
const std::string kLaterPoint = "C 52 0 = = 5678 0123456789ABCDEF 9\n";
const std::string kFailure = "F =https://example.jp/a%20b 4 =503 =\n";

// Replaces the first occurrence of one text by another.
std::string With(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string Crlf(const std::string& text) {
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? "\r\n" : std::string(1, c);
    }
    return crlf;
}

struct ReadCase {
    const char* name;
    std::string text;
    bool ok;
    // When read: what was kept.
    size_t failures = 0;
    size_t checkpoints = 0;
    int last_counted = 0;  // failures the last checkpoint counts
    int last_records = 0;
};

TEST(JournalFormat, CutOrDamagedText) {
    const std::string journal = kHead + kPoint;
    const std::string beyond_kinds = std::to_string(static_cast<int>(kLastErrorKind) + 1);
    const ReadCase cases[] = {
        {"whole", journal, true, 0, 1, 0, 7},
        {"failures before and after checkpoints",
         kHead + kFailure + kPoint + kFailure + kFailure + kLaterPoint + kFailure, true, 4, 2, 3,
         9},
        {"last line without its break: a checkpoint", journal + "C 52 0 = = 5678", true, 0, 1, 0,
         7},
        {"last line without its break: a failure", journal + kFailure.substr(0, 20), true, 0, 1, 0,
         7},
        {"last line without its break: zeros of a power cut", journal + std::string(64, '\0'), true,
         0, 1, 0, 7},
        {"last line without its break: not even a line kind", journal + "garbage", true, 0, 1, 0,
         7},
        {"upper case hexadecimal, leading zeros", kHead + "C 012 03 = = 01234 FF 07\n", true, 0, 1,
         0, 7},
        {"area after the last", kHead + "C 53 0 = = 0 0 0\n", true, 0, 1, 0, 0},

        {"empty text", "", false},
        {"a line break only", "\n", false},
        {"another file", "id,name\n1,2\n3,4\n5,6\n" + kPoint, false},
        {"a later version", With(journal, "journal 1", "journal 2"), false},
        {"magic in other case", With(journal, "palvenor", "Palvenor"), false},
        {"magic with a trailing space", With(journal, "journal 1\n", "journal 1 \n"), false},
        {"cut in the magic", "palvenor-jou", false},
        {"cut in the csv line", kHead.substr(0, 40), false},
        {"cut in the areas line", kHead.substr(0, kHead.size() - 3), false},
        {"header without a checkpoint", kHead, false},
        {"header and failures without a checkpoint", kHead + kFailure + kFailure, false},
        {"first checkpoint without its break", kHead + kPoint.substr(0, kPoint.size() - 1), false},
        {"csv line missing", With(journal, "csv =", "xcsv ="), false},
        {"csv path empty",
         With(journal, "csv =/home/利用者/取得%20結果/100%25%0A弁理士一覧.csv", "csv ="), false},
        {"csv path without its '='", With(journal, "csv =", "csv "), false},
        {"csv path with a raw space", With(journal, "%20結果", " 結果"), false},
        {"site line missing", With(journal, "site =https://example.jp/検索\n", ""), false},
        {"site before csv",
         "palvenor-journal 1\nsite =https://example.jp/\ncsv =/a.csv\nareas 0\n" + kPoint, false},
        {"areas missing", With(journal, "areas 0,12,52", "areas"), false},
        {"areas empty", With(journal, "areas 0,12,52", "areas "), false},
        {"area beyond the list", With(journal, "0,12,52", "0,12,53"), false},
        {"negative area", With(journal, "0,12,52", "-1,12"), false},
        {"area list with a gap", With(journal, "0,12,52", "0,,12"), false},
        {"area not a number", With(journal, "0,12,52", "0,東京"), false},
        {"escape cut at the end of a word", With(journal, "100%25", "100%2"), false},
        {"escape not hexadecimal", With(journal, "100%25", "100%zz"), false},
        {"escape with a sign", With(journal, "100%25", "100%+5"), false},
        {"lone '%' at the end of a word", With(journal, "%0A弁理士一覧.csv", "%"), false},
        {"unknown line kind", journal + "X 1 2 3\n", false},
        {"line kind in lower case", journal + "c 12 3 = = 1234 ff 7\n", false},
        {"empty line", journal + "\n" + kLaterPoint, false},
        {"two spaces between words", journal + With(kLaterPoint, "0 =", "0  ="), false},
        {"space after the csv path", With(journal, ".csv\n", ".csv \n"), false},
        {"space after the areas", With(journal, "0,12,52\n", "0,12,52 \n"), false},
        {"space after a checkpoint", journal + With(kLaterPoint, " 9\n", " 9 \n"), false},
        {"space after a failure", journal + With(kFailure, " =\n", " = \n"), false},
        {"checkpoint missing a word", journal + "C 52 0 = = 5678 9\n", false},
        {"checkpoint with a word more", journal + "C 52 0 = = 5678 ff 9 1\n", false},
        {"checkpoint area beyond the list", journal + "C 54 0 = = 5678 ff 9\n", false},
        {"checkpoint area negative", journal + "C -1 0 = = 5678 ff 9\n", false},
        {"entries done negative", journal + "C 52 -1 = = 5678 ff 9\n", false},
        {"entries done not a number", journal + "C 52 x = = 5678 ff 9\n", false},
        {"last entry without its '='", journal + "C 52 1 A = 5678 ff 9\n", false},
        {"length negative", journal + "C 52 0 = = -1 ff 9\n", false},
        {"length beyond 64 bits", journal + "C 52 0 = = 9223372036854775808 ff 9\n", false},
        {"hash beyond 64 bits", journal + "C 52 0 = = 5678 10000000000000000 9\n", false},
        {"hash with a 0x prefix", journal + "C 52 0 = = 5678 0xff 9\n", false},
        {"hash not hexadecimal", journal + "C 52 0 = = 5678 fg 9\n", false},
        {"records negative", journal + "C 52 0 = = 5678 ff -9\n", false},
        {"records beyond an int", journal + "C 52 0 = = 5678 ff 2147483648\n", false},
        {"failure kind beyond the last",
         journal + "F =https://example.jp/ " + beyond_kinds + " = =\n", false},
        {"failure kind negative", journal + "F =https://example.jp/ -1 = =\n", false},
        {"failure kind not a number", journal + "F =https://example.jp/ http = =\n", false},
        {"failure missing a word", journal + "F =https://example.jp/ 4 =\n", false},
        {"failure with a word more", journal + "F =https://example.jp/ 4 = = =\n", false},
        {"failure address without its '='", journal + "F https://example.jp/ 4 = =\n", false},
        {"failure line at the header's place",
         "palvenor-journal 1\n" + kFailure + "site =x\nareas 0\n" + kPoint, false},
        {"line breaks of CRLF", Crlf(journal), false},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<JournalContents> parsed = ParseJournal(c.text);
        EXPECT_EQ(parsed.ok(), c.ok);
        if (parsed.ok() != c.ok) {
            continue;
        }
        if (!c.ok) {
            EXPECT_EQ(parsed.error().kind, ErrorKind::kJournalDamaged);
            continue;
        }
        EXPECT_EQ(parsed->header.csv_path, "/home/利用者/取得 結果/100%\n弁理士一覧.csv");
        EXPECT_EQ(parsed->failures.size(), c.failures);
        ASSERT_EQ(parsed->checkpoints.size(), c.checkpoints);
        EXPECT_EQ(parsed->checkpoints.back().failures, c.last_counted);
        EXPECT_EQ(parsed->checkpoints.back().records, c.last_records);
    }
}

// The header's path alone, read even where the rest of the journal is not:
// a run finds and removes journals by it.
TEST(JournalFormat, CsvPathOfTheHeader) {
    const struct {
        const char* name;
        std::string text;
        std::string path;
    } cases[] = {
        {"whole journal", kHead + kPoint, "/home/利用者/取得 結果/100%\n弁理士一覧.csv"},
        {"header without a checkpoint", kHead, "/home/利用者/取得 結果/100%\n弁理士一覧.csv"},
        {"only magic and csv line", "palvenor-journal 1\ncsv =C:\\Users\\利用者\\a%20b.csv\n",
         "C:\\Users\\利用者\\a b.csv"},
        {"csv line without its break", "palvenor-journal 1\ncsv =/home/利用者/a.csv", ""},
        {"another magic", "palvenor-journal 2\ncsv =/a.csv\n", ""},
        {"site first", "palvenor-journal 1\nsite =/a.csv\n", ""},
        {"csv path without its '='", "palvenor-journal 1\ncsv /a.csv\n", ""},
        {"cut escape", "palvenor-journal 1\ncsv =/a%2\n", ""},
        {"empty text", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JournalCsvPath(c.text), c.path) << c.name;
    }
}

}  // namespace
}  // namespace palvenor
