// Start on a file whose run was cancelled: the window asks whether to go on,
// and the engine's run, given what the window chose, against the stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/config/paths.h"
#include "core/journal/resume_point.h"
#include "core/run/run_setup.h"
#include "core/run/search_run.h"
#include "core/system/file_names.h"
#include "fake_window.h"
#include "file_text.h"
#include "model_files.h"
#include "scripted_desktop.h"
#include "standin/directory.h"
#include "standin/standin_site.h"
#include "stopping_host.h"
#include "ui/run_model.h"
#include "ui/window_texts.h"

namespace palvenor::ui::test {
namespace {

namespace fs = std::filesystem;
using palvenor::test::ReadFile;
using palvenor::test::Utf8Path;

// The resume question, with what the interrupted run has kept.
MessageRequest ResumeAsked(int records, int areas_done, int areas) {
    return {"前回中断した取得の続きから再開しますか？\n保存済み: " + std::to_string(records) +
                " 件（" + std::to_string(areas_done) + " / " + std::to_string(areas) +
                " 地域を取得済み）\nいいえ: ファイルを削除して最初から取得します",
            msg::kResumeCaption, MsgButtons::YesNoCancel, MsgIcon::Question, MsgAnswer::Yes};
}

int Records(const std::string& csv) {
    int lines = 0;
    for (size_t at = 0; (at = csv.find("\r\n", at)) != std::string::npos; at += 2) {
        ++lines;
    }
    return lines - 1;  // the header
}

int AreaSize(int area) {
    return standin::DirectoryFor(standin::Scale::Small).AreaSize(area);
}

class RunModelResumeTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-resume-model-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(site_.Start(0));
        setenv("PALVENOR_SITE_BASE", site_.BaseUrl().c_str(), 1);
        palvenor::test::PointModelFiles(Path("kst.ini"), pattern);
        setenv("PALVENOR_DELAY_MS", "0", 1);
        fs::create_directories(Utf8Path(Path("取得 結果")));
        window_.ticked = {10, 11, 12};
    }
    void TearDown() override {
        site_.Stop();
        palvenor::test::ForgetModelFiles();
        fs::remove_all(dir_);
    }

    // UTF-8, as the engine takes paths.
    std::string Path(const char* name) const {
        const std::u8string path = (dir_ / Utf8Path(name)).u8string();
        return std::string(path.begin(), path.end());
    }
    std::string Csv() const { return Path("取得 結果/弁理士一覧.csv"); }

    // What an uninterrupted run of the ticked areas writes.
    std::string WholeRun() {
        Result<RunConfig> config =
            AssembleRun({std::nullopt, window_.ticked, Path("whole.csv"), {}});
        EXPECT_TRUE(config.ok());
        StoppingHost host(-1);
        Execute(*config, host);
        return ReadFile(Path("whole.csv"));
    }

    // Start on the default name in a Japanese folder with a space; the
    // worker runs the engine, stopped after stop_after entries by a
    // confirmed Cancel (-1: to the end).
    void StartAndRun(int stop_after) {
        desktop_.save_paths.push_back(Csv());
        const size_t workers = worker_.started.size();
        model_.StartClicked();
        if (worker_.started.size() == workers) {
            return;
        }
        if (stop_after >= 0) {
            desktop_.answers.push_back({MsgAnswer::Yes, nullptr});
            model_.CancelClicked();
        }
        StoppingHost host(stop_after);
        model_.OnRunFinished(Execute(worker_.started.back(), host));
    }

    fs::path dir_;
    standin::StandinSite site_{standin::Options{}};
    FakeWindow window_;
    ScriptedDesktop desktop_;
    FakeWorker worker_;
    RunModel model_{window_, desktop_, worker_};
};

TEST_F(RunModelResumeTest, StartOnACancelledRunAsksWhetherToGoOn) {
    const std::string whole = WholeRun();
    const struct {
        const char* name;
        MsgAnswer answer;
        size_t workers;       // started in all, the cancelled one included
        bool goes_on;         // the second run goes on from the first
        std::string written;  // the file at the end
    } cases[] = {
        {"yes", MsgAnswer::Yes, 2, true, whole},
        {"no", MsgAnswer::No, 2, false, whole},
        {"cancel", MsgAnswer::Cancel, 1, false, ""},
    };
    // The Cancel comes in the second area.
    ASSERT_LT(AreaSize(10), 7);
    ASSERT_GT(AreaSize(10) + AreaSize(11), 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Utf8Path(Csv()));
        worker_.started.clear();
        StartAndRun(7);
        const std::string cancelled = ReadFile(Csv());
        ASSERT_FALSE(cancelled.empty());
        ASSERT_FALSE(model_.Running());

        desktop_.calls.clear();
        desktop_.answers.push_back({c.answer, nullptr});
        if (c.workers == 2) {
            desktop_.answers.push_back({MsgAnswer::No, nullptr});  // not opening the file
        }
        StartAndRun(-1);
        EXPECT_EQ(desktop_.calls.at(0).save.asked_by_model,
                  std::vector<std::string>{FullPath(Csv())});
        ASSERT_GE(desktop_.Messages().size(), 1u);
        EXPECT_EQ(desktop_.Messages()[0], ResumeAsked(Records(cancelled), 1, 3));
        ASSERT_EQ(worker_.started.size(), c.workers);
        EXPECT_EQ(worker_.started.back().resume.has_value(), c.goes_on);
        EXPECT_EQ(ReadFile(Csv()), c.written.empty() ? cancelled : c.written);
        EXPECT_FALSE(model_.Running());
    }
}

// The question counts the areas the interrupted run finished: none while it
// was in its first area, one once it had gone on into the second.
TEST_F(RunModelResumeTest, ResumeQuestionTellsTheAreasDone) {
    ASSERT_GT(AreaSize(11), 2);
    const struct {
        int stop_after;
        int areas_done;
    } cases[] = {{3, 0}, {AreaSize(10) + 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop_after);
        fs::remove(Utf8Path(Csv()));
        StartAndRun(c.stop_after);
        const std::string cancelled = ReadFile(Csv());
        desktop_.calls.clear();
        desktop_.answers.push_back({MsgAnswer::Cancel, nullptr});
        StartAndRun(-1);
        EXPECT_EQ(desktop_.Messages(),
                  std::vector{ResumeAsked(Records(cancelled), c.areas_done, 3)});
    }
}

// A run of other areas on the same file is no run to go on with, but losing
// it is asked about: the model asks its own overwrite question, which names
// that run's areas and is No by Enter. No keeps the file and its journal;
// Yes starts the file over.
TEST_F(RunModelResumeTest, OtherAreasAreAskedAboutBeforeTheFileIsLost) {
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        fs::remove(Utf8Path(Csv()));
        window_.ticked = {10, 11, 12};
        StartAndRun(4);
        const std::string cancelled = ReadFile(Csv());
        const size_t workers = worker_.started.size();
        window_.ticked = {10, 11};
        desktop_.calls.clear();
        desktop_.answers.push_back({answer, nullptr});
        if (answer == MsgAnswer::Yes) {
            desktop_.answers.push_back({MsgAnswer::No, nullptr});  // not opening the file
        }
        StartAndRun(-1);
        EXPECT_EQ(desktop_.calls.at(0).save.asked_by_model,
                  std::vector<std::string>{FullPath(Csv())});
        ASSERT_GE(desktop_.Messages().size(), 1u);
        EXPECT_EQ(
            desktop_.Messages()[0],
            (MessageRequest{"弁理士一覧.csv は既に存在します。\n"
                            "このファイルには、別の取得エリア（埼玉県、千葉県、\n"
                            "東京都23区）で中断した取得の続きが残っています。\n"
                            "上書きすると、その続きは取得できなくなります。\n上書きしますか？",
                            "上書き確認", MsgButtons::YesNo, MsgIcon::Question, MsgAnswer::No}));
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(worker_.started.size(), workers);
            EXPECT_EQ(ReadFile(Csv()), cancelled);
            EXPECT_TRUE(FindUnfinishedRun(DefaultJournalFolder(), Csv()).ok());
        } else {
            ASSERT_EQ(worker_.started.size(), workers + 1);
            EXPECT_FALSE(worker_.started.back().resume.has_value());
            EXPECT_EQ(worker_.started.back().areas, (std::vector<int>{10, 11}));
            EXPECT_EQ(Records(ReadFile(Csv())), AreaSize(10) + AreaSize(11));
        }
    }
}

// An interrupted run is found by the path the type picked gives: the same
// name picked as an Excel book is another file, started afresh without a
// question, and the interrupted CSV stays, to be gone on with later.
TEST_F(RunModelResumeTest, AnotherTypeUnderTheSameNameLeavesTheInterruptedFileAlone) {
    StartAndRun(4);
    const std::string cancelled = ReadFile(Csv());
    desktop_.calls.clear();
    desktop_.save_paths.push_back(Path("取得 結果/弁理士一覧"));
    desktop_.save_forms.push_back(FileForm::kXlsx);
    desktop_.answers.push_back({MsgAnswer::No, nullptr});  // not opening the file
    ASSERT_TRUE(model_.StartClicked());
    const RunConfig& started = worker_.started.back();
    EXPECT_EQ(started.output_path, Path("取得 結果/弁理士一覧.xlsx"));
    EXPECT_EQ(started.form, FileForm::kXlsx);
    EXPECT_FALSE(started.resume.has_value());
    EXPECT_TRUE(desktop_.Messages().empty());
    StoppingHost host(-1);
    model_.OnRunFinished(Execute(started, host));
    EXPECT_EQ(ReadFile(Csv()), cancelled);
    EXPECT_TRUE(FindUnfinishedRun(DefaultJournalFolder(), Csv()).ok());
}

// Both CSV types end in .csv: the interrupted Shift-JIS file is offered for
// going on even when the dialog showed UTF-8, and going on keeps its own
// encoding to the end.
TEST_F(RunModelResumeTest, GoingOnKeepsTheInterruptedFilesEncoding) {
    const std::string whole = WholeRun();
    StartAndRun(4);
    desktop_.calls.clear();
    desktop_.save_paths.push_back(Csv());
    desktop_.save_forms.push_back(FileForm::kUtf8Csv);
    desktop_.answers.push_back({MsgAnswer::Yes, nullptr});  // go on
    desktop_.answers.push_back({MsgAnswer::No, nullptr});   // not opening the file
    ASSERT_TRUE(model_.StartClicked());
    const RunConfig& started = worker_.started.back();
    EXPECT_TRUE(started.resume.has_value());
    EXPECT_EQ(started.form, FileForm::kShiftJisCsv);
    StoppingHost host(-1);
    model_.OnRunFinished(Execute(started, host));
    EXPECT_EQ(ReadFile(Csv()), whole);
}

}  // namespace
}  // namespace palvenor::ui::test
