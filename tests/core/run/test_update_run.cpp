// Runs that compare with the previous month's result file, against the
// stand-in site: the file an update writes is the one a full run writes, the
// report holds what the stand-in says changed, records are dropped only when
// the run looked everywhere the previous file came from, and an interrupted
// update goes on to the same bytes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/messages.h"
#include "core/base/text_format.h"
#include "core/run/run_setup.h"
#include "core/run/search_run.h"
#include "core/site/record.h"
#include "core/text/cp932.h"
#include "file_text.h"
#include "recording_host.h"
#include "standin/standin_site.h"

namespace palvenor::test {
namespace {

using Identity = std::pair<std::string, std::string>;

// One variable of the environment AssembleRun reads, for the test's length.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    ~ScopedEnv() { unsetenv(name_.c_str()); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
};

class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "palvenor-update-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(Utf8Path(path), std::ios::binary) << bytes;
}
constexpr char kBom[] = "\xEF\xBB\xBF";

// The lines of a file without their CR LF.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(at));
            break;
        }
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The entry a record line's page address names.
Identity IdentityOf(const std::string& line) {
    const size_t office = line.find("office_serial=");
    const size_t serial = line.find("&serial=");
    if (office == std::string::npos || serial == std::string::npos) {
        return {};
    }
    const size_t office_end = line.find('&', office);
    const size_t serial_end = line.find('&', serial + 1);
    return {line.substr(office + 14, office_end - office - 14),
            line.substr(serial + 8, serial_end - serial - 8)};
}

// What the stand-in says month `revision` changed.
struct Expected {
    std::set<Identity> added, removed;
    std::map<Identity, std::string> changed;
    int added_entries = 0;  // list entries with a page new to the run
};

Expected ChangesOf(int revision) {
    Expected expected;
    for (const auto& c : standin::DirectoryFor(standin::Scale::Small, revision).Changes()) {
        switch (c.kind) {
            case standin::ChangeKind::Added:
                expected.added.insert({c.office_serial, c.serial});
                ++expected.added_entries;
                break;
            case standin::ChangeKind::Removed:
                expected.removed.insert({c.office_serial, c.serial});
                break;
            case standin::ChangeKind::Moved:
                expected.removed.insert({c.office_serial, c.serial});
                expected.added.insert({c.new_office_serial, c.new_serial});
                ++expected.added_entries;
                break;
            case standin::ChangeKind::Changed:
                expected.changed[{c.office_serial, c.serial}] = c.column;
                break;
        }
    }
    return expected;
}

// The report a run should write, made of the two files' own lines: a row is
// the kind, the record line as the file holds it, and the changed columns.
std::string ExpectedReport(const std::string& new_file, const std::string& old_file,
                           const Expected& expected, bool with_changed, bool utf8) {
    const auto word = [utf8](const std::string& text) {
        return "\"" + (utf8 ? text : Utf8ToCp932(text)) + "\"";
    };
    const std::vector<std::string> new_lines = Lines(new_file);
    std::string header = new_lines.front();
    if (utf8) {
        header.erase(0, 3);
    }
    std::string report = std::string(utf8 ? kBom : "") + word(msg::kChangeColumn) + "," + header +
                         "," + word(msg::kChangedColumnsColumn) + "\r\n";
    for (size_t i = 1; i < new_lines.size(); ++i) {
        const Identity id = IdentityOf(new_lines[i]);
        if (expected.added.contains(id)) {
            report += word(msg::kChangeAdded) + "," + new_lines[i] + "\"\",\r\n";
        } else if (with_changed && expected.changed.contains(id)) {
            report += word(msg::kChangeChanged) + "," + new_lines[i] +
                      word(expected.changed.at(id)) + ",\r\n";
        }
    }
    const std::vector<std::string> old_lines = Lines(old_file);
    for (size_t i = 1; i < old_lines.size(); ++i) {
        if (expected.removed.contains(IdentityOf(old_lines[i]))) {
            report += word(msg::kChangeRemoved) + "," + old_lines[i] + "\"\",\r\n";
        }
    }
    return report;
}

// What an update writes: the full run's file, but where a listed entry's
// values changed, the record the previous file holds, which it takes over
// without looking at the page.
std::string TakenOver(const std::string& full, const std::string& previous,
                      const Expected& expected) {
    std::map<Identity, std::string> before;
    for (const std::string& line : Lines(previous)) {
        before.emplace(IdentityOf(line), line);
    }
    std::string file;
    for (const std::string& line : Lines(full)) {
        const Identity id = IdentityOf(line);
        file += (expected.changed.contains(id) ? before.at(id) : line) + "\r\n";
    }
    return file;
}

std::vector<int> AllAreas() {
    std::vector<int> areas;
    for (int area = 0; area < kAreaCount; ++area) {
        areas.push_back(area);
    }
    return areas;
}

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(Utf8Path(folder_));
        std::filesystem::create_directories(Utf8Path(reference_));
    }
    void TearDown() override { site_.reset(); }

    // The site of that month, on the same port each time: the records'
    // addresses name the site, and a previous file of another one is refused.
    void Serve(int revision) {
        site_.reset();
        standin::Options options;
        options.revision = revision;
        site_ = std::make_unique<standin::StandinSite>(options);
        ASSERT_TRUE(site_->Start(port_));
        port_ = site_->Port();
    }

    RunInputs Inputs(const std::string& output, std::vector<int> areas,
                     FileForm form = FileForm::kShiftJisCsv) {
        RunInputs inputs;
        inputs.site_base = site_->BaseUrl();
        inputs.areas = std::move(areas);
        inputs.output_path = output;
        inputs.form = form;
        return inputs;
    }

    RunOutcome Run(const RunInputs& inputs, RecordingHost& host) {
        Result<RunConfig> config = AssembleRun(inputs);
        EXPECT_TRUE(config.ok()) << (config ? "" : config.error().detail);
        if (!config) {
            return {};
        }
        config->retry_waits.clear();
        return Execute(*config, host);
    }
    RunOutcome Run(const RunInputs& inputs) {
        RecordingHost host;
        return Run(inputs, host);
    }

    // What the per-user record says of a file: its hash and areas.
    std::string RememberedAs(const std::string& path) const {
        std::istringstream record(ReadFile(dir_.File("state/result-files.txt")));
        for (std::string line; std::getline(record, line);) {
            if (line.ends_with(" " + path)) {
                return line.substr(0, line.size() - path.size() - 1);
            }
        }
        return {};
    }

    int DetailRequests() const {
        int count = 0;
        for (const auto& request : site_->Requests()) {
            count += request.target.find("search2.php") != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // The file a plain run of that month writes, in the reference folder.
    std::string FullRun(int revision, const std::vector<int>& areas, FileForm form,
                        const std::string& name = "full.csv") {
        Serve(revision);
        const std::string path = reference_ + "/" + name;
        EXPECT_EQ(Run(Inputs(path, areas, form)).failed_pages, 0);
        return ReadFile(path);
    }

    TempDir dir_;
    const std::string folder_ = dir_.File("取得 結果");
    const std::string reference_ = dir_.File("参照");
    const std::string state_ = dir_.File("state/window.ini");
    const ScopedEnv settings_env_{"PALVENOR_SETTINGS_FILE", dir_.File("kst.ini").c_str()};
    const ScopedEnv page_env_{"PALVENOR_PAGE_FILE", dir_.File("tmp.dat").c_str()};
    const ScopedEnv journal_env_{"PALVENOR_JOURNAL_DIR", dir_.File("journal/").c_str()};
    const ScopedEnv state_env_{"PALVENOR_STATE_FILE", state_.c_str()};
    const ScopedEnv delay_env_{"PALVENOR_DELAY_MS", "0"};
    const ScopedEnv site_env_{"PALVENOR_SITE_BASE", nullptr};
    std::unique_ptr<standin::StandinSite> site_;
    int port_ = 0;
};

struct FormCase {
    const char* name;
    FileForm form;
    bool onto_previous;  // the update writes over the file it takes records from
};

class UpdateFormTest : public UpdateRunTest, public ::testing::WithParamInterface<FormCase> {};

// Every record as a full run of month 1 writes it, taken over or fetched;
// only new pages fetched; the report exactly what the stand-in changed.
TEST_P(UpdateFormTest, UpdateWritesTheFullRunsFileAndTheStandinsChanges) {
    const FormCase c = GetParam();
    const std::string month1 = FullRun(1, AllAreas(), c.form);
    const std::string previous = folder_ + "/弁理士一覧.csv";
    const std::string output = c.onto_previous ? previous : folder_ + "/弁理士一覧 6月.csv";
    Serve(0);
    ASSERT_EQ(Run(Inputs(previous, AllAreas(), c.form)).failed_pages, 0);
    const std::string month0 = ReadFile(previous);

    Serve(1);
    RunInputs inputs = Inputs(output, AllAreas(), c.form);
    inputs.previous_path = previous;
    inputs.update = true;
    const RunOutcome outcome = Run(inputs);
    const Expected expected = ChangesOf(1);

    EXPECT_EQ(ReadFile(output), TakenOver(month1, month0, expected));
    EXPECT_EQ(DetailRequests(), expected.added_entries);
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(folder_ + "/弁理士一覧_更新中.csv")));
    EXPECT_FALSE(outcome.kept_beside);
    if (!c.onto_previous) {
        EXPECT_EQ(ReadFile(previous), month0);
    }
    const std::string report_path =
        folder_ + (c.onto_previous ? "/弁理士一覧_変更.csv" : "/弁理士一覧 6月_変更.csv");
    EXPECT_EQ(ReadFile(report_path),
              ExpectedReport(month1, month0, expected, false, c.form == FileForm::kUtf8Csv));
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->report_path, report_path);
    EXPECT_EQ(outcome.changes->counts.changed, 0);
    EXPECT_EQ(outcome.changes->counts.unchecked, 0);
    EXPECT_EQ(outcome.changes->reused, outcome.records - expected.added_entries);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UpdateFormTest,
    ::testing::Values(FormCase{"ShiftJisOntoItself", FileForm::kShiftJisCsv, true},
                      FormCase{"Utf8OntoItself", FileForm::kUtf8Csv, true},
                      FormCase{"ShiftJisBeside", FileForm::kShiftJisCsv, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A full run over last month's file fetches everything and reports, besides
// who came and went, whose phone or address changed.
TEST_F(UpdateRunTest, FullRunOverAResultFileReportsChangedColumns) {
    const std::string month1 = FullRun(1, AllAreas(), FileForm::kShiftJisCsv);
    const std::string path = folder_ + "/弁理士一覧.csv";
    Serve(0);
    Run(Inputs(path, AllAreas()));
    const std::string month0 = ReadFile(path);
    Serve(1);
    const RunOutcome outcome = Run(Inputs(path, AllAreas()));
    const Expected expected = ChangesOf(1);
    ASSERT_FALSE(expected.changed.empty());
    EXPECT_EQ(ReadFile(path), month1);
    EXPECT_EQ(ReadFile(folder_ + "/弁理士一覧_変更.csv"),
              ExpectedReport(month1, month0, expected, true, false));
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->reused, 0);
    EXPECT_GT(outcome.changes->counts.changed, 0);
}

// An Excel book updated from a UTF-8 CSV: the records are the same; the
// report is a book too, and the CSV stays as it was.
TEST_F(UpdateRunTest, BookUpdatedFromACsv) {
    const std::string previous = folder_ + "/弁理士一覧.csv";
    Serve(0);
    Run(Inputs(previous, AllAreas(), FileForm::kUtf8Csv));
    const std::string month0 = ReadFile(previous);
    Serve(1);
    RunInputs inputs = Inputs(folder_ + "/弁理士一覧.xlsx", AllAreas(), FileForm::kXlsx);
    inputs.previous_path = previous;
    inputs.update = true;
    const RunOutcome outcome = Run(inputs);
    const Expected expected = ChangesOf(1);
    EXPECT_EQ(DetailRequests(), expected.added_entries);
    EXPECT_EQ(ReadFile(previous), month0);
    EXPECT_EQ(ReadFile(folder_ + "/弁理士一覧.xlsx").substr(0, 2), "PK");
    EXPECT_EQ(ReadFile(folder_ + "/弁理士一覧_変更.xlsx").substr(0, 2), "PK");
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->counts.added, static_cast<int>(expected.added_entries));

    // The book read back as the next run's previous file: the same month
    // again changes nothing, takes every record over, and the report book
    // is known for the program's own and replaced under its name.
    const std::string book = folder_ + "/弁理士一覧.xlsx";
    const Result<PreviousFile> before = ReadPreviousFile(book, site_->BaseUrl());
    ASSERT_TRUE(before.ok());
    ASSERT_FALSE(before.value().records.empty());
    RunInputs again = Inputs(book, AllAreas(), FileForm::kXlsx);
    again.previous_path = book;
    again.update = true;
    const RunOutcome same = Run(again);
    ASSERT_TRUE(same.changes);
    EXPECT_EQ(same.changes->counts, ChangeCounts{});
    EXPECT_EQ(same.changes->reused, static_cast<int>(before.value().records.size()));
    EXPECT_EQ(same.changes->report_path, folder_ + "/弁理士一覧_変更.xlsx");
    const Result<PreviousFile> after = ReadPreviousFile(book, site_->BaseUrl());
    ASSERT_TRUE(after.ok());
    ASSERT_EQ(after.value().records.size(), before.value().records.size());
    for (size_t i = 0; i < after.value().records.size(); ++i) {
        EXPECT_EQ(after.value().records[i].values, before.value().records[i].values) << i;
    }
}

// A list that fails leaves its area's entries unknown: nothing is dropped,
// the previous file stays as it was and the new one waits beside it, its
// unlisted records kept after the listed ones, in previous order.
TEST_F(UpdateRunTest, FailedListKeepsRecordsAndThePreviousFile) {
    const std::string path = folder_ + "/弁理士一覧.csv";
    Serve(0);
    Run(Inputs(path, AllAreas()));
    const std::string month0 = ReadFile(path);
    Serve(1);
    standin::FaultRule fault;
    fault.match = standin::ResultListTarget(standin::kTokyoWards);
    fault.status = 500;
    site_->SetFault(fault);
    RunInputs inputs = Inputs(path, AllAreas());
    inputs.previous_path = path;
    inputs.update = true;
    const RunOutcome outcome = Run(inputs);

    EXPECT_EQ(ReadFile(path), month0);
    const std::string beside = folder_ + "/弁理士一覧_更新中.csv";
    ASSERT_EQ(outcome.kept_beside, beside);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->counts.removed, 0);
    const std::vector<std::string> fresh = Lines(ReadFile(beside));
    // A listing stands for one previous row of its entry: an attorney also
    // listed in the failed area keeps his row of it.
    std::map<Identity, int> listings;
    std::vector<std::string> kept;
    const std::vector<std::string> old_lines = Lines(month0);
    const int listed_count = outcome.records - outcome.changes->counts.unchecked;
    for (int i = 1; i <= listed_count; ++i) {
        ++listings[IdentityOf(fresh[static_cast<size_t>(i)])];
    }
    for (size_t i = 1; i < old_lines.size(); ++i) {
        if (--listings[IdentityOf(old_lines[i])] < 0) {
            kept.push_back(old_lines[i]);
        }
    }
    ASSERT_GT(kept.size(), 0u);
    EXPECT_EQ(std::vector<std::string>(fresh.begin() + 1 + listed_count, fresh.end()), kept);
    EXPECT_EQ(static_cast<size_t>(outcome.changes->counts.unchecked), kept.size());
    EXPECT_FALSE(Contains(ReadFile(folder_ + "/弁理士一覧_変更.csv"),
                          Utf8ToCp932(std::string("\"") + msg::kChangeRemoved + "\"")));
}

// Fewer areas than the previous file was made with: what the run did not
// look at is kept and counted unchecked, not reported gone; the same areas
// again may drop what is gone.
TEST_F(UpdateRunTest, FewerAreasKeepRecordsUnchecked) {
    const std::vector<int> both = {1, 13};
    const std::string month1_one = FullRun(1, {13}, FileForm::kShiftJisCsv);
    const std::string path = folder_ + "/弁理士一覧.csv";
    Serve(0);
    Run(Inputs(path, both));
    const std::string month0 = ReadFile(path);
    Serve(1);
    RunInputs inputs = Inputs(folder_ + "/一部.csv", {13});
    inputs.previous_path = path;
    inputs.update = true;
    const RunOutcome outcome = Run(inputs);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->counts.removed, 0);

    std::set<Identity> listed;
    for (const std::string& line : Lines(month1_one)) {
        listed.insert(IdentityOf(line));
    }
    std::string expected = month1_one;
    int kept = 0;
    const std::vector<std::string> old_lines = Lines(month0);
    for (const std::string& line : old_lines) {
        if (!line.starts_with("\"" + Utf8ToCp932(ColumnNames[0])) &&
            !listed.contains(IdentityOf(line))) {
            expected += line + "\r\n";
            ++kept;
        }
    }
    EXPECT_EQ(ReadFile(folder_ + "/一部.csv"), expected);
    EXPECT_EQ(outcome.changes->counts.unchecked, kept);
    EXPECT_GT(kept, 0);

    inputs.areas = both;
    inputs.output_path = folder_ + "/全部.csv";
    const RunOutcome again = Run(inputs);
    ASSERT_TRUE(again.changes);
    EXPECT_EQ(again.changes->counts.unchecked, 0);
    EXPECT_EQ(again.changes->counts.removed,
              static_cast<int>(
                  std::count_if(old_lines.begin(), old_lines.end(), [](const std::string& line) {
                      return ChangesOf(1).removed.contains(IdentityOf(line));
                  })));
}

// Refused before anything is touched: a file of another kind, another site's.
TEST_F(UpdateRunTest, RefusedPreviousFilesTouchNothing) {
    Serve(0);
    const std::string path = folder_ + "/弁理士一覧.csv";
    Run(Inputs(path, {1}));
    const std::string month0 = ReadFile(path);
    const std::string other_site = folder_ + "/別の接続先.csv";
    std::string moved = month0;
    const std::string base = site_->BaseUrl();
    for (size_t at = moved.find(base); at != std::string::npos; at = moved.find(base, at)) {
        moved.replace(at, base.size(), "http://127.0.0.2:1");
    }
    WriteFile(other_site, moved);
    const std::string notes = folder_ + "/メモ.csv";
    WriteFile(notes, "\"名前\",\"電話\"\r\n");
    const struct {
        std::string previous;
        ErrorKind kind;
    } cases[] = {{notes, ErrorKind::kPreviousNotResultFile},
                 {other_site, ErrorKind::kPreviousOtherSite},
                 {folder_ + "/ない.csv", ErrorKind::kNoSuchFile}};
    for (const auto& c : cases) {
        RunInputs inputs = Inputs(folder_ + "/新しい.csv", {1});
        inputs.previous_path = c.previous;
        inputs.update = true;
        const Result<RunConfig> config = AssembleRun(inputs);
        ASSERT_FALSE(config.ok()) << c.previous;
        EXPECT_EQ(config.error().kind, c.kind) << c.previous;
        EXPECT_EQ(config.error().detail, c.previous);
    }
    EXPECT_EQ(ReadFile(other_site), moved);
    EXPECT_EQ(ReadFile(notes), "\"名前\",\"電話\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(folder_ + "/新しい.csv")));
}

// The form of a run over a previous file is that file's unless another is
// asked for; another over the file's own name is refused before anything is
// touched, as its name would say one form and its bytes another.
TEST_F(UpdateRunTest, FormFollowsThePreviousFileAndIsNotChangedUnderItsName) {
    Serve(0);
    const std::string csv = folder_ + "/先月 の一覧.csv";
    const std::string book = folder_ + "/先月 の一覧.xlsx";
    Run(Inputs(csv, {1}, FileForm::kUtf8Csv));
    Run(Inputs(book, {1}, FileForm::kXlsx));
    const std::string csv_bytes = ReadFile(csv);
    const std::string book_bytes = ReadFile(book);
    const struct {
        const char* name;
        std::string previous;
        std::string output;
        std::optional<FileForm> form;
        std::optional<FileForm> settled;  // nullopt: refused
    } cases[] = {
        {"utf8 list kept utf8", csv, csv, std::nullopt, FileForm::kUtf8Csv},
        {"utf8 list asked as utf8", csv, csv, FileForm::kUtf8Csv, FileForm::kUtf8Csv},
        {"utf8 list as a shift-jis file of its name", csv, csv, FileForm::kShiftJisCsv,
         std::nullopt},
        {"utf8 list as a book of its name", csv, csv, FileForm::kXlsx, std::nullopt},
        {"book kept a book", book, book, std::nullopt, FileForm::kXlsx},
        {"book into a new csv", book, folder_ + "/今月.csv", FileForm::kShiftJisCsv,
         FileForm::kShiftJisCsv},
        {"book into a new file of no form asked", book, folder_ + "/今月.xlsx", std::nullopt,
         FileForm::kXlsx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunInputs inputs = Inputs(c.output, {1});
        inputs.form = c.form;
        inputs.previous_path = c.previous;
        inputs.update = true;
        const Result<RunConfig> config = AssembleRun(inputs);
        if (!c.settled) {
            ASSERT_FALSE(config.ok());
            EXPECT_EQ(config.error().kind, ErrorKind::kPreviousOtherForm);
            EXPECT_EQ(config.error().detail, c.previous);
            continue;
        }
        ASSERT_TRUE(config.ok()) << config.error().detail;
        EXPECT_EQ(config->form, *c.settled);
    }
    EXPECT_EQ(ReadFile(csv), csv_bytes);
    EXPECT_EQ(ReadFile(book), book_bytes);
}

// A file of the user's under the report's name is left alone: the report
// takes the next free name, and the next run replaces its own report there.
TEST_F(UpdateRunTest, ReportNameTakenByTheUsersFile) {
    const std::string path = folder_ + "/弁理士一覧.csv";
    const std::string users = folder_ + "/弁理士一覧_変更.csv";
    WriteFile(users, "自分のメモ\r\n");
    Serve(0);
    Run(Inputs(path, {1}));
    Serve(1);
    const RunOutcome first = Run(Inputs(path, {1}));
    ASSERT_TRUE(first.changes);
    EXPECT_EQ(first.changes->report_path, folder_ + "/弁理士一覧_変更 (2).csv");
    const RunOutcome second = Run(Inputs(path, {1}));
    ASSERT_TRUE(second.changes);
    EXPECT_EQ(second.changes->report_path, folder_ + "/弁理士一覧_変更 (2).csv");
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(folder_ + "/弁理士一覧_変更 (3).csv")));
    EXPECT_EQ(ReadFile(users), "自分のメモ\r\n");
}

// An attorney listed in two areas has a row for each: an update of one of
// them takes over one row and keeps the other, unchecked; none is lost.
TEST_F(UpdateRunTest, AttorneyListedTwiceKeepsBothRowsInAnUpdateOfOneArea) {
    const std::string path = folder_ + "/弁理士一覧.csv";
    Serve(0);
    Run(Inputs(path, {10, standin::kTokyoWards}));
    const std::string month0 = ReadFile(path);
    std::vector<std::string> before = Lines(month0);
    std::map<Identity, int> rows_of;
    for (size_t i = 1; i < before.size(); ++i) {
        ++rows_of[IdentityOf(before[i])];
    }
    ASSERT_TRUE(std::ranges::any_of(rows_of, [](const auto& rows) { return rows.second == 2; }))
        << "the stand-in lists nobody in both areas";

    RunInputs inputs = Inputs(folder_ + "/一部 更新.csv", {10});
    inputs.previous_path = path;
    inputs.update = true;
    site_->ClearRequests();
    const RunOutcome outcome = Run(inputs);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(DetailRequests(), 0);
    const int previous_records = static_cast<int>(before.size()) - 1;
    EXPECT_EQ(outcome.records, previous_records);
    EXPECT_EQ(outcome.changes->counts.added, 0);
    EXPECT_EQ(outcome.changes->counts.removed, 0);
    EXPECT_EQ(outcome.changes->reused + outcome.changes->counts.unchecked, previous_records);
    std::vector<std::string> after = Lines(ReadFile(inputs.output_path));
    std::ranges::sort(before);
    std::ranges::sort(after);
    EXPECT_EQ(after, before);
}

// The values of one of our own lines: each quoted, a quote inside doubled.
std::vector<std::string> OwnFields(const std::string& line) {
    std::vector<std::string> fields;
    for (size_t at = 0; at < line.size() && line[at] == '"'; at += 2) {
        std::string& value = fields.emplace_back();
        for (++at; at < line.size() && (line[at] != '"' || line.compare(at, 2, "\"\"") == 0);
             ++at) {
            at += line[at] == '"' ? 1 : 0;
            value += line[at];
        }
    }
    return fields;
}

// Our own file as a spreadsheet program saves it again: text cells quoted,
// numbers and empty cells bare, no comma after the last, LF line ends.
std::string SavedBySpreadsheet(const std::string& file) {
    std::string saved;
    for (const std::string& line : Lines(file)) {
        std::string row;
        for (const std::string& value : OwnFields(line)) {
            std::string cell = value;
            if (value.find_first_not_of("0123456789") != std::string::npos) {
                cell = "\"";
                for (const char c : value) {
                    cell += c == '"' ? "\"\"" : std::string(1, c);
                }
                cell += "\"";
            }
            row += (row.empty() ? "" : ",") + cell;
        }
        saved += row + "\n";
    }
    return saved;
}

// What an update makes of a file a spreadsheet program saved again: every
// record, in the form the file was in.
TEST_F(UpdateRunTest, PreviousFileSavedBySpreadsheetLosesNoRecord) {
    Serve(0);
    const std::string ours = reference_ + "/弁理士一覧.csv";
    Run(Inputs(ours, {12, 13}));
    const std::string month0 = ReadFile(ours);
    const std::string saved = SavedBySpreadsheet(month0);
    ASSERT_TRUE(std::ranges::any_of(std::string_view("0123456789"), [&saved](char digit) {
        return Contains(saved, std::string("\n") + digit);
    })) << "no registration number was saved bare";
    const std::string previous = folder_ + "/先月 の一覧/弁理士一覧.csv";
    std::filesystem::create_directories(Utf8Path(folder_ + "/先月 の一覧"));
    WriteFile(previous, saved);

    RunInputs inputs = Inputs(folder_ + "/今月 の一覧.csv", {12, 13});
    inputs.form.reset();
    inputs.previous_path = previous;
    inputs.update = true;
    site_->ClearRequests();
    const RunOutcome outcome = Run(inputs);
    ASSERT_TRUE(outcome.changes);
    EXPECT_EQ(outcome.changes->counts, ChangeCounts{});
    EXPECT_EQ(outcome.changes->reused, static_cast<int>(Lines(month0).size()) - 1);
    EXPECT_EQ(DetailRequests(), 0);
    EXPECT_EQ(ReadFile(inputs.output_path), month0);
    EXPECT_EQ(ReadFile(previous), saved);
}

// A previous file with a row that is no record stops the run before it
// starts, whether it was given or is the output itself: taken, it would
// lose the row. Nothing is fetched, and the file stays as it was.
TEST_F(UpdateRunTest, RowThatIsNoRecordStopsTheRunBeforeItStarts) {
    Serve(0);
    const std::string path = folder_ + "/弁理士一覧.csv";
    Run(Inputs(path, {13}));
    std::vector<std::string> lines = Lines(ReadFile(path));
    ASSERT_GT(lines.size(), 3u);
    // A cell deleted with the cells right of it shifted left, on line 3.
    lines[2] = lines[2].substr(lines[2].find("\",\"") + 2);
    std::string edited;
    for (const std::string& line : lines) {
        edited += line + "\r\n";
    }
    WriteFile(path, edited);
    const struct {
        const char* what;
        bool update;
    } cases[] = {{"given to update", true}, {"the output of a full run", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunInputs inputs = Inputs(path, {13});
        if (c.update) {
            inputs.previous_path = path;
            inputs.update = true;
        }
        const Result<RunConfig> config = AssembleRun(inputs);
        ASSERT_FALSE(config.ok());
        EXPECT_EQ(config.error().kind, ErrorKind::kPreviousUnreadableRows);
        EXPECT_EQ(config.error().detail, Formatted(msg::kUnreadableLinesFormat, path.c_str(), "3"));
        EXPECT_EQ(ReadFile(path), edited);
    }
}

// Where an interrupted update stops, and what it does there.
enum class StopAt { kReusedEntry, kFetchedEntry, kKeptRecord };

struct ResumeCase {
    const char* name;
    StopAt at;
    int after;  // such events before the stop
    std::vector<int> previous_areas;
    std::vector<int> update_areas;
};

class UpdateResumeTest : public UpdateRunTest, public ::testing::WithParamInterface<ResumeCase> {
protected:
    // Month 0 over the previous areas, then an update of month 1 over the
    // update's onto the same file in dir.
    RunInputs Prepare(const std::string& dir) {
        const ResumeCase c = GetParam();
        std::filesystem::create_directories(Utf8Path(dir));
        const std::string path = dir + "/弁理士一覧.csv";
        Serve(0);
        Run(Inputs(path, c.previous_areas));
        Serve(1);
        RunInputs inputs = Inputs(path, c.update_areas);
        inputs.previous_path = path;
        inputs.update = true;
        return inputs;
    }
};

TEST_P(UpdateResumeTest, ResumedUpdateEndsAsAnUninterruptedOne) {
    const ResumeCase c = GetParam();
    const RunInputs whole = Prepare(reference_ + "/一度に");
    const RunOutcome reference = Run(whole);
    ASSERT_TRUE(reference.changes);
    if (c.at == StopAt::kKeptRecord) {
        ASSERT_GT(reference.changes->counts.unchecked, 2);
    }

    const RunInputs interrupted = Prepare(folder_);
    RecordingHost host;
    int seen = 0;
    size_t details_before = 0;
    bool listed_all = false;
    host.stop_after = [&](const RecordingHost::Event& e) {
        if (e.kind != "count") {
            return false;
        }
        size_t details = 0;
        for (const auto& request : site_->Requests()) {
            details += request.target.find("search2.php") != std::string::npos ? 1 : 0;
        }
        const bool fetched = details > details_before;
        details_before = details;
        listed_all = e.entries_done == e.entries_announced;
        if ((c.at == StopAt::kFetchedEntry && fetched) ||
            (c.at == StopAt::kReusedEntry && !fetched)) {
            return ++seen == c.after;
        }
        return false;
    };
    // Past the last entry, the run polls once before the kept records and
    // once after each of them.
    int polls_after = 0;
    host.stop_when = [&] {
        return c.at == StopAt::kKeptRecord && listed_all && ++polls_after > c.after + 1;
    };
    const std::string path = folder_ + "/弁理士一覧.csv";
    const std::string month0 = ReadFile(path);
    const RunOutcome stopped = Run(interrupted, host);
    ASSERT_TRUE(stopped.stopped);
    ASSERT_TRUE(stopped.resumable);
    EXPECT_FALSE(stopped.changes);
    EXPECT_EQ(ReadFile(path), month0);

    RunInputs resume;
    resume.output_path = path;
    resume.resume = true;
    const RunOutcome resumed = Run(resume);
    ASSERT_TRUE(resumed.changes);
    EXPECT_EQ(resumed.changes->counts, reference.changes->counts);
    EXPECT_EQ(resumed.changes->reused, reference.changes->reused);
    EXPECT_GT(resumed.changes->reused, 0);
    EXPECT_EQ(ReadFile(path), ReadFile(reference_ + "/一度に/弁理士一覧.csv"));
    EXPECT_EQ(ReadFile(folder_ + "/弁理士一覧_変更.csv"),
              ReadFile(reference_ + "/一度に/弁理士一覧_変更.csv"));
    EXPECT_FALSE(std::filesystem::exists(Utf8Path(folder_ + "/弁理士一覧_更新中.csv")));
    EXPECT_EQ(RememberedAs(path), RememberedAs(reference_ + "/一度に/弁理士一覧.csv"));
    EXPECT_FALSE(RememberedAs(path).empty());
}

// The first three update one of the two areas where an attorney moved, so
// that records are kept after it. The last one updates both areas of the
// attorney listed twice from a file of one: his one previous row is taken
// over in the first area, all of whose five entries are done before the
// stop, and after it his page is fetched in the second.
INSTANTIATE_TEST_SUITE_P(
    KillPoints, UpdateResumeTest,
    ::testing::Values(ResumeCase{"AmongReusedRecords", StopAt::kReusedEntry, 2, {12, 13}, {13}},
                      ResumeCase{"AfterAFetchedPage", StopAt::kFetchedEntry, 1, {12, 13}, {13}},
                      ResumeCase{"InTheKeptRecords", StopAt::kKeptRecord, 2, {12, 13}, {13}},
                      ResumeCase{"AfterTheOnlyRowOfAnAttorneyListedTwice",
                                 StopAt::kReusedEntry,
                                 5,
                                 {10},
                                 {10, standin::kTokyoWards}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palvenor::test
