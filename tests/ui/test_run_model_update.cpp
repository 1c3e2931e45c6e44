// Start on an existing file: which question the user gets for it (the
// model's or the save dialog's, never both), what the run is asked to do
// with the file, and that the file stays until the run has finished.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/run/result_file.h"
#include "core/run/run_setup.h"
#include "core/run/search_run.h"
#include "core/site/site.h"
#include "core/system/file_system.h"
#include "fake_window.h"
#include "file_text.h"
#include "model_files.h"
#include "scripted_desktop.h"
#include "standin/standin_site.h"
#include "stopping_host.h"
#include "ui/run_model.h"
#include "ui/window_texts.h"

namespace palvenor::ui::test {
namespace {

namespace fs = std::filesystem;
using palvenor::test::ReadFile;
using palvenor::test::Utf8Path;

// A result file as the program writes it, in the Shift-JIS form: the header
// and three records whose page addresses are of site.
void WriteResultFile(const std::string& path, const std::string& site) {
    ResultFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.WriteHeader().ok());
    for (int i = 1; i <= 3; ++i) {
        Record record;
        Field(record, Column::RegistrationNumber) = std::to_string(10000 + i);
        Field(record, Column::Name) = "弁理士 " + std::to_string(i);
        Field(record, Column::PageUrl) =
            site + "/area/search2.php?&office_serial=" + std::to_string(700 + i) +
            "&serial=" + std::to_string(i) + "&search=2&kensaku=1";
        ASSERT_TRUE(file.WriteRecord(record).ok());
    }
    ASSERT_TRUE(file.Close().ok());
}

enum class FileKind {
    None,
    ResultOfThisSite,
    ResultOfOtherSite,
    OtherFile,
    InterruptedRun,
    InterruptedUpdate
};
enum class Asker { Nobody, Model, Dialog };
enum class Left { Untouched, Removed, Absent };

const std::string kUpdateAsked =
    std::string(msg::kUpdateQuestion) + "\n" + msg::kUpdateYesMeans + "\n" + msg::kUpdateNoMeans;

class RunModelUpdateTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-update-model-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(site_.Start(0));
        site_base_ = *NormalizeSiteBase(site_.BaseUrl());
        setenv("PALVENOR_SITE_BASE", site_base_.c_str(), 1);
        palvenor::test::PointModelFiles(Path("kst.ini"), pattern);
        setenv("PALVENOR_DELAY_MS", "0", 1);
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
    std::string Csv() const { return Path("保存 先/弁理士一覧.csv"); }

    // Lays the file of the kind at Csv(), in a folder of nothing else and
    // with no journal left from an earlier case.
    void Lay(FileKind kind) {
        fs::remove_all(Utf8Path(Path("保存 先")));
        fs::remove_all(Utf8Path(Path("journal")));
        fs::create_directories(Utf8Path(Path("保存 先")));
        switch (kind) {
            case FileKind::None:
                return;
            case FileKind::ResultOfThisSite:
                return WriteResultFile(Csv(), site_base_);
            case FileKind::ResultOfOtherSite:
                return WriteResultFile(Csv(), "http://127.0.0.2:9");
            case FileKind::OtherFile:
                std::ofstream(Utf8Path(Csv()), std::ios::binary) << "メモ\r\n";
                return;
            case FileKind::InterruptedRun: {
                // A run of the ticked areas cancelled in its first area: the
                // file starts as a result file of this site.
                Result<RunConfig> config = AssembleRun({std::nullopt, kAreas, Csv(), {}});
                ASSERT_TRUE(config.ok());
                StoppingHost host(3);
                ASSERT_TRUE(Execute(*config, host).resumable);
                return;
            }
            case FileKind::InterruptedUpdate: {
                // Last month's list, its update cancelled in the first area:
                // the list stays, the update waits beside it.
                WriteResultFile(Csv(), site_base_);
                RunInputs inputs{std::nullopt, kAreas, Csv(), {}};
                inputs.previous_path = Csv();
                inputs.update = true;
                Result<RunConfig> config = AssembleRun(inputs);
                ASSERT_TRUE(config.ok());
                StoppingHost host(3);
                ASSERT_TRUE(Execute(*config, host).resumable);
                ASSERT_TRUE(FileExists(StagingPathFor(Csv())));
                return;
            }
        }
    }

    const std::vector<int> kAreas{10, 11, 12};
    fs::path dir_;
    standin::StandinSite site_{standin::Options{}};
    std::string site_base_;
};

TEST_F(RunModelUpdateTest, EachExistingFileGetsOneQuestionAndStaysUntilTheRunEnds) {
    const struct {
        const char* name;
        FileKind kind;
        MsgAnswer answer;  // to the model's question, when it asks one
        Asker asker;
        std::string question;  // the model's, when it asks
        bool started;
        bool compares;  // the run is given the file as its previous one
        bool update;
        bool resume;
        Left left;  // the file as the worker finds it
    } cases[] = {
        {"no file", FileKind::None, MsgAnswer::Yes, Asker::Nobody, "", true, false, false, false,
         Left::Absent},
        {"this site's result file, yes: update", FileKind::ResultOfThisSite, MsgAnswer::Yes,
         Asker::Model, kUpdateAsked, true, true, true, false, Left::Untouched},
        {"this site's result file, no: fetch all and compare", FileKind::ResultOfThisSite,
         MsgAnswer::No, Asker::Model, kUpdateAsked, true, true, false, false, Left::Untouched},
        {"this site's result file, cancel: back", FileKind::ResultOfThisSite, MsgAnswer::Cancel,
         Asker::Model, kUpdateAsked, false, false, false, false, Left::Untouched},
        // Overwritten by the run once it has finished, not before.
        {"another site's result file: overwritten", FileKind::ResultOfOtherSite, MsgAnswer::Yes,
         Asker::Dialog, "", true, false, false, false, Left::Untouched},
        {"another file: overwritten", FileKind::OtherFile, MsgAnswer::Yes, Asker::Dialog, "", true,
         false, false, false, Left::Untouched},
        {"interrupted run, yes: go on", FileKind::InterruptedRun, MsgAnswer::Yes, Asker::Model,
         "前回中断した取得の続きから再開しますか？", true, false, false, true, Left::Untouched},
        {"interrupted run, no: start over", FileKind::InterruptedRun, MsgAnswer::No, Asker::Model,
         "前回中断した取得の続きから再開しますか？", true, false, false, false, Left::Removed},
        {"interrupted run, cancel: back", FileKind::InterruptedRun, MsgAnswer::Cancel, Asker::Model,
         "前回中断した取得の続きから再開しますか？", false, false, false, false, Left::Untouched},
        // No gives up the unfinished update only: the list stays, and the
        // update starts over from it.
        {"interrupted update, yes: go on", FileKind::InterruptedUpdate, MsgAnswer::Yes,
         Asker::Model, "前回中断した取得の続きから再開しますか？", true, false, false, true,
         Left::Untouched},
        {"interrupted update, no: the update over", FileKind::InterruptedUpdate, MsgAnswer::No,
         Asker::Model, "前回中断した取得の続きから再開しますか？", true, true, true, false,
         Left::Untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lay(c.kind);
        const bool existed = FileExists(Csv());
        const std::string before = existed ? ReadFile(Csv()) : "";
        FakeWindow window;
        window.ticked = kAreas;
        ScriptedDesktop desktop;
        FakeWorker worker;
        RunModel model(window, desktop, worker);
        desktop.save_paths.push_back(Csv());
        desktop.answers.push_back({c.answer, nullptr});

        EXPECT_EQ(model.StartClicked(), c.started);

        ASSERT_EQ(desktop.Count(DesktopCall::Kind::SaveDialog), 1);
        const SaveRequest& request = desktop.calls.at(0).save;
        // The dialog asks its own question for an existing file unless the
        // model asks about it: the rule both dialogs follow.
        const bool dialog_asked = existed && !ModelAsksAbout(request, {Csv(), request.form});
        EXPECT_EQ(dialog_asked, c.asker == Asker::Dialog);
        const std::vector<MessageRequest> asked = desktop.Messages();
        if (c.asker == Asker::Model) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_TRUE(asked[0].text.starts_with(c.question)) << asked[0].text;
            EXPECT_EQ(asked[0].buttons, MsgButtons::YesNoCancel);
            EXPECT_EQ(asked[0].default_button, MsgAnswer::Yes);
            if (c.kind == FileKind::ResultOfThisSite) {
                EXPECT_EQ(asked[0],
                          (MessageRequest{kUpdateAsked, "更新確認", MsgButtons::YesNoCancel,
                                          MsgIcon::Question, MsgAnswer::Yes}));
            }
        } else {
            EXPECT_TRUE(asked.empty());
        }

        ASSERT_EQ(worker.started.size(), c.started ? 1u : 0u);
        if (c.started) {
            const RunInputs& inputs = model.StartedInputs();
            EXPECT_EQ(inputs.output_path, Csv());
            EXPECT_EQ(inputs.previous_path,
                      c.compares ? std::optional<std::string>(Csv()) : std::nullopt);
            EXPECT_EQ(inputs.update, c.update);
            EXPECT_EQ(worker.started[0].resume.has_value(), c.resume);
            EXPECT_TRUE(model.Running());
            if (c.kind == FileKind::InterruptedUpdate) {
                EXPECT_NE(asked[0].text.find(msg::kResumeKeepsFile), std::string::npos);
                EXPECT_EQ(FileExists(StagingPathFor(Csv())), c.resume)
                    << "starting over leaves the unfinished update's file";
                EXPECT_EQ(worker.started[0].form, FileForm::kShiftJisCsv);
            }
        } else {
            EXPECT_TRUE(window.Idle());
            EXPECT_FALSE(model.Running());
        }
        switch (c.left) {
            case Left::Untouched:
                EXPECT_EQ(ReadFile(Csv()), before);
                break;
            case Left::Removed:
                EXPECT_TRUE(existed);
                EXPECT_FALSE(FileExists(Csv()));
                break;
            case Left::Absent:
                EXPECT_FALSE(existed);
                EXPECT_FALSE(FileExists(Csv()));
                break;
        }
        EXPECT_EQ(desktop.unscripted, 0);
    }
}

// The previous file left as it was: the question at the end opens the new
// file, where the message says it is.
TEST_F(RunModelUpdateTest, OpeningAtTheEndOpensTheFileKeptBeside) {
    Lay(FileKind::ResultOfThisSite);
    const std::string beside = Path("保存 先/弁理士一覧 (2).csv");
    WriteResultFile(beside, site_base_);
    FakeWindow window;
    window.ticked = kAreas;
    ScriptedDesktop desktop;
    FakeWorker worker;
    RunModel model(window, desktop, worker);
    desktop.save_paths.push_back(Csv());
    desktop.answers.push_back({MsgAnswer::Yes, nullptr});  // update
    desktop.answers.push_back({MsgAnswer::Yes, nullptr});  // open the file
    ASSERT_TRUE(model.StartClicked());
    RunOutcome outcome;
    outcome.output_opened = true;
    outcome.found_any = true;
    outcome.records = 3;
    outcome.changes = ChangeSummary{{0, 0, 0, 3}, "", 0, std::nullopt};
    outcome.kept_beside = beside;
    model.OnRunFinished(outcome);
    ASSERT_EQ(desktop.Count(DesktopCall::Kind::OpenFile), 1);
    for (const DesktopCall& call : desktop.calls) {
        if (call.kind == DesktopCall::Kind::OpenFile) {
            EXPECT_EQ(call.path, beside);
        }
    }
    EXPECT_NE(desktop.Messages().back().text.find("弁理士一覧 (2).csv に保存しました。"),
              std::string::npos);
}

}  // namespace
}  // namespace palvenor::ui::test
