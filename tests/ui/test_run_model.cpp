// The run control without a window: Start, the Cancel table, the close
// request, progress, and the worker's hand-over arriving at any moment, with
// a scripted user and a worker that only records what it is asked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "fake_window.h"
#include "model_files.h"
#include "scripted_desktop.h"
#include "ui/run_model.h"
#include "ui/window_texts.h"

namespace palvenor::ui::test {
namespace {

using Kind = DesktopCall::Kind;
namespace fs = std::filesystem;
using palvenor::test::Utf8Path;

MessageRequest Question(const char* text, const char* caption, MsgAnswer default_button) {
    return {text, caption, MsgButtons::YesNo, MsgIcon::Question, default_button};
}

MessageRequest ErrorBox(const std::string& text) {
    return {text, msg::kErrorCaption, MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok};
}

const MessageRequest kCancelAsked =
    Question(msg::kCancelQuestion, msg::kCancelCaption, MsgAnswer::Yes);
const MessageRequest kCloseAsked =
    Question(msg::kCloseQuestion, msg::kCloseCaption, MsgAnswer::Yes);
const MessageRequest kDoneAsked = Question(msg::kDoneQuestion, msg::kDoneCaption, MsgAnswer::No);
const MessageRequest kNothingFoundShown = {msg::kNothingFound, msg::kNothingFoundCaption,
                                           MsgButtons::Ok, MsgIcon::Information, MsgAnswer::Ok};

RunOutcome Records(int count) {
    RunOutcome outcome;
    outcome.output_opened = true;
    outcome.found_any = count > 0;
    outcome.records = count;
    return outcome;
}

class RunModelTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-model-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("PALVENOR_SITE_BASE", "http://127.0.0.1:9", 1);
        palvenor::test::PointModelFiles(Path("kst.ini"), dir_);
        unsetenv("PALVENOR_DELAY_MS");
        window_.ticked = {0, 3};
    }
    void TearDown() override {
        EXPECT_EQ(desktop_.unscripted, 0);
        palvenor::test::ForgetModelFiles();
        fs::remove_all(Utf8Path(dir_));
    }

    RunModel& Model() {
        if (!model_) {
            model_ = std::make_unique<RunModel>(window_, desktop_, worker_);
        }
        return *model_;
    }
    // Paths are UTF-8 text, as the engine takes them; Utf8Path gives the
    // standard library's form (from UTF-16 on Windows).
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    void Start(const char* name = "out.csv") {
        desktop_.save_paths.push_back(Path(name));
        Model().StartClicked();
    }
    // The worker writes the file and hands over.
    void HandOver(const RunOutcome& outcome) {
        std::ofstream(Utf8Path(Model().OutputPath())) << "header\r\n";
        Model().OnRunFinished(outcome);
    }
    bool CloseWindow() { return Model().CloseRequested(); }

    std::string dir_;
    FakeWindow window_;
    ScriptedDesktop desktop_;
    FakeWorker worker_;
    std::unique_ptr<RunModel> model_;
};

TEST_F(RunModelTest, StartPutsTheWindowIntoItsRunningStateAndStartsOneWorker) {
    std::ofstream(Path("data.csv")) << "old";
    desktop_.save_paths.push_back(Path("data"));
    EXPECT_TRUE(Model().StartClicked());

    ASSERT_EQ(worker_.started.size(), 1u);
    const RunConfig& config = worker_.started[0];
    EXPECT_EQ(config.output_path, Path("data.csv"));
    EXPECT_EQ(config.areas, (std::vector<int>{0, 3}));
    EXPECT_EQ(config.site_base, "http://127.0.0.1:9");
    EXPECT_EQ(config.page_file_path, Path("tmp.dat"));
    EXPECT_EQ(config.delay, std::chrono::milliseconds(300));
    // The old file stays until the run that replaces it has finished.
    EXPECT_EQ(palvenor::test::ReadFile(Path("data.csv")), "old");
    EXPECT_TRUE(config.replaces_existing);

    EXPECT_EQ(desktop_.calls[0].save,
              (SaveRequest{msg::kSaveDialogTitle,
                           {FileForm::kShiftJisCsv, FileForm::kUtf8Csv, FileForm::kXlsx},
                           FileForm::kShiftJisCsv,
                           "弁理士一覧.csv",
                           "",
                           {},
                           "http://127.0.0.1:9"}));
    EXPECT_EQ(desktop_.Kinds(), (std::vector<Kind>{Kind::SaveDialog, Kind::BusyCursor}));
    EXPECT_TRUE(window_.RunningState());
    EXPECT_EQ(window_.status, msg::kFetching);
    EXPECT_EQ(window_.status2, "");
    EXPECT_EQ(window_.bar_position, 0);
    EXPECT_EQ(window_.repaints, 1);
    EXPECT_TRUE(Model().Running());
    EXPECT_EQ(Model().CurrentStatus(), RunStatus::Normal);
}

// The dialog opens where the user saved last time, even after a restart;
// a folder that has gone since is not offered.
TEST_F(RunModelTest, SaveDialogOpensInTheLastFolder) {
    const std::string folder = Path("結果");
    fs::create_directories(Utf8Path(folder));
    desktop_.save_paths.push_back(folder + "/a.csv");
    Model().StartClicked();
    HandOver(Records(0));
    model_.reset();
    Start();
    HandOver(Records(0));
    fs::remove_all(Utf8Path(folder));
    Start();
    std::vector<std::string> offered;
    for (const DesktopCall& call : desktop_.calls) {
        if (call.kind == Kind::SaveDialog) {
            offered.push_back(call.save.folder);
        }
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"", folder + "/", dir_ + "/"}));
}

// With no site address anywhere, Start asks for one, checks it, keeps it in
// the settings file beside what is there, and does not ask again.
TEST_F(RunModelTest, MissingSiteAddressIsAskedForOnce) {
#if !defined(PALVENOR_TEST_NO_BUILTIN_SITE)
    GTEST_SKIP() << "built with a site address";
#endif
    unsetenv("PALVENOR_SITE_BASE");
    struct Case {
        const char* name;
        std::optional<std::string> typed;
        std::vector<MessageRequest> shown;
        const char* started_with;  // null: no run
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, {}, nullptr},
        // The dialog keeps it with the reason; the user then cancels.
        {"not an address", "ftp://host", {}, nullptr},
        {"an address", "https://Example.test/", {}, "https://Example.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(Path("kst.ini")) << "[Config]\r\nArea=1\r\n";
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        desktop_.texts.push_back(c.typed);
        Start();
        const TextRequest& asked = desktop_.calls.front().text;
        EXPECT_EQ(asked.caption, msg::kSiteBaseAskCaption);
        EXPECT_EQ(asked.prompt.rfind(msg::kSiteBaseAskPrompt, 0), 0u) << asked.prompt;
        EXPECT_EQ(asked.text, "https://");
        EXPECT_EQ(desktop_.Messages(), c.shown);
        if (c.started_with == nullptr) {
            EXPECT_TRUE(worker_.started.empty());
            continue;
        }
        ASSERT_EQ(worker_.started.size(), 1u);
        EXPECT_EQ(worker_.started[0].site_base, c.started_with);
        std::ifstream file(Path("kst.ini"));
        const std::string kept((std::istreambuf_iterator<char>(file)), {});
        EXPECT_NE(kept.find("Area=1"), std::string::npos) << kept;
        EXPECT_NE(kept.find("SiteBase=https://Example.test"), std::string::npos) << kept;
        HandOver(Records(0));
        Start();
        EXPECT_EQ(desktop_.Count(Kind::TextDialog), 1);
        EXPECT_EQ(worker_.started.size(), 2u);
    }
}

TEST_F(RunModelTest, StartRefusals) {
    struct Case {
        const char* name;
        std::vector<int> ticked;
        const char* site_base;
        bool pick_file;
        std::vector<MessageRequest> shown;
    };
    const Case cases[] = {
        {"no area ticked", {}, "http://127.0.0.1:9", true, {ErrorBox(msg::kNoAreaSelected)}},
        {"dialog cancelled", {1}, "http://127.0.0.1:9", false, {}},
        {"site address with a path",
         {1},
         "http://127.0.0.1:9/x",
         true,
         {ErrorBox(std::string(msg::kSiteBaseInvalid) + "\nhttp://127.0.0.1:9/x（" +
                   msg::kSiteBaseFromEnvironment + "）")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_ = ScriptedDesktop();
        window_.ticked = c.ticked;
        setenv("PALVENOR_SITE_BASE", c.site_base, 1);
        desktop_.save_paths.push_back(c.pick_file ? std::optional(Path("x.csv")) : std::nullopt);
        Model().StartClicked();
        EXPECT_EQ(desktop_.Messages(), c.shown);
        EXPECT_TRUE(worker_.started.empty());
        EXPECT_TRUE(window_.Untouched());
        EXPECT_FALSE(Model().Running());
    }
}

TEST_F(RunModelTest, ProgressShowsOnTheLabelsAndTheLauncher) {
    desktop_.taskbar_ready = true;
    Start();
    Model().OnRunStarted(2);
    Model().OnAreaStarted();
    Model().OnEntryDone(3, 3, 25);
    EXPECT_EQ(window_.status, "3/25 件 取得中");
    EXPECT_EQ(window_.status2, AreaNames[3]);
    Model().OnAreaStarted();
    desktop_.answers.push_back({MsgAnswer::No, {}});
    HandOver(Records(3));
    std::vector<std::pair<std::int64_t, std::int64_t>> values;
    for (const DesktopCall& call : desktop_.calls) {
        if (call.kind == Kind::TaskbarValue) {
            values.emplace_back(call.done, call.total);
        }
    }
    EXPECT_EQ(values, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                          {0, 2000}, {120, 2000}, {1000, 2000}, {2000, 2000}}));
    // The launcher's progress goes before the completion question comes.
    const std::vector<Kind> kinds = desktop_.Kinds();
    const auto state = std::find(kinds.begin(), kinds.end(), Kind::TaskbarState);
    ASSERT_NE(state, kinds.end());
    EXPECT_EQ(desktop_.calls[static_cast<size_t>(state - kinds.begin())].state, TaskbarState::None);
    EXPECT_LT(state, std::find(kinds.begin(), kinds.end(), Kind::Message));
    EXPECT_EQ(desktop_.Count(Kind::TaskbarState), 1);
}

// The bar counts areas done and the part of the area in work, so a run over
// one big area moves with its entries.
TEST_F(RunModelTest, BarFollowsTheEntriesOfTheAreaInWork) {
    struct Step {
        int area;  // -1: the next area begins
        int done;
        int total;
        int position;  // the bar afterwards
    };
    struct Case {
        const char* name;
        int areas;
        std::vector<Step> steps;
        bool stopped;
        int final_position;  // when the run's end is on the screen
    };
    const Case cases[] = {
        {"one big area",
         1,
         {{-1, 0, 0, 0}, {0, 1, 5000, 0}, {0, 5, 5000, 1}, {0, 2500, 5000, 500}},
         false,
         1000},
        {"second of three areas",
         3,
         {{-1, 0, 0, 0}, {0, 4, 4, 1000}, {-1, 0, 0, 1000}, {1, 1, 2, 1500}},
         false,
         3000},
        {"count not a number", 1, {{-1, 0, 0, 0}, {7, 1, -1, 0}}, false, 1000},
        {"more entries than announced", 1, {{-1, 0, 0, 0}, {7, 3, 2, 1000}}, false, 1000},
        {"fewer entries than announced", 2, {{-1, 0, 0, 0}, {7, 1, 10, 100}}, false, 2000},
        {"stopped", 2, {{-1, 0, 0, 0}, {7, 1, 10, 100}}, true, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_ = ScriptedDesktop();
        model_.reset();
        Start();
        Model().OnRunStarted(c.areas);
        EXPECT_EQ(window_.bar_maximum, c.areas * RunModel::kBarStepsPerArea);
        for (const Step& step : c.steps) {
            if (step.area < 0) {
                Model().OnAreaStarted();
            } else {
                Model().OnEntryDone(step.area, step.done, step.total);
            }
            EXPECT_EQ(window_.bar_position, step.position);
        }
        RunOutcome outcome = Records(1);
        outcome.stopped = c.stopped;
        if (c.stopped) {
            desktop_.answers.push_back({MsgAnswer::Yes, {}});
            Model().CancelClicked();
        } else {
            desktop_.answers.push_back({MsgAnswer::No, [&] {
                                            // What the user sees behind the question.
                                            EXPECT_EQ(window_.bar_position, c.final_position);
                                        }});
        }
        HandOver(outcome);
        // The bar stays where the run left it, until the next Start.
        EXPECT_EQ(window_.bar_position, c.final_position);
        EXPECT_TRUE(window_.bar_visible);
        Start("next.csv");
        EXPECT_EQ(window_.bar_position, 0);
    }
}

TEST_F(RunModelTest, EndWithRecordsBeepsAlertsAndOffersTheFile) {
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "Yes" : "No");
        desktop_ = ScriptedDesktop();
        Start();
        int checked_at_question = 0;
        desktop_.answers.push_back({open ? MsgAnswer::Yes : MsgAnswer::No, [&] {
                                        // The window has told the end already.
                                        EXPECT_TRUE(window_.EndShown("完了", "5 件"));
                                        ++checked_at_question;
                                    }});
        HandOver(Records(5));
        EXPECT_EQ(checked_at_question, 1);
        EXPECT_EQ(desktop_.Messages(), (std::vector{kDoneAsked}));
        const std::vector<Kind> kinds = desktop_.Kinds();
        const std::vector<Kind> end = {Kind::RestoreCursor, Kind::Beep, Kind::Alert, Kind::Message};
        EXPECT_NE(std::search(kinds.begin(), kinds.end(), end.begin(), end.end()), kinds.end());
        EXPECT_EQ(desktop_.Count(Kind::OpenFile), open ? 1 : 0);
        if (open) {
            EXPECT_EQ(desktop_.calls.back().path, Path("out.csv"));
        }
        EXPECT_TRUE(window_.EndShown("完了", "5 件"));
        EXPECT_EQ(Model().CurrentStatus(), RunStatus::Normal);
    }
}

TEST_F(RunModelTest, OpenAnsweredYesButTheFileIsGone) {
    Start();
    desktop_.answers.push_back({MsgAnswer::Yes, [&] { fs::remove(Utf8Path(Path("out.csv"))); }});
    HandOver(Records(1));
    EXPECT_EQ(desktop_.Messages(), (std::vector{kDoneAsked, ErrorBox(msg::kFileNotFound)}));
    EXPECT_EQ(desktop_.Count(Kind::OpenFile), 0);
}

// The path under the box's text is broken where a box could not break it.
TEST_F(RunModelTest, OpenAnsweredYesButNoProgramTakesTheFile) {
    const std::string deep = "二〇二四年度の取得結果/特許事務所の調査資料とその他の一覧";
    fs::create_directories(Utf8Path(Path(deep.c_str())));
    const struct {
        std::string name;  // in the test's folder, /tmp/palvenor-model-XXXXXX
        std::string path_shown;
    } cases[] = {
        {"out.csv", Path("out.csv")},
        {deep + "/弁理士一覧.csv",
         dir_ + "/二〇二四年度の取得結果/\n特許事務所の調査資料とその他の一覧/弁理士一覧.csv"},
    };
    ASSERT_EQ(dir_.size(), 26u);  // where the break falls depends on it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_ = ScriptedDesktop();
        desktop_.opener_found = false;
        Start(c.name.c_str());
        desktop_.answers.push_back({MsgAnswer::Yes, {}});
        HandOver(Records(1));
        EXPECT_EQ(desktop_.Messages(),
                  (std::vector{kDoneAsked,
                               ErrorBox(std::string(msg::kOpenFailed) + "\n" + c.path_shown)}));
        EXPECT_TRUE(window_.EndShown("完了", "1 件"));
    }
}

// The end of a run is told in the window before any box: the controls are
// the user's again, the cursor and the launcher's progress are back, the bar
// stays where the run stood, and the two lines say how it ended. They stay
// after the box, until the next Start.
TEST_F(RunModelTest, EndOfRunIsToldInTheWindow) {
    const auto outcome = [](int records, auto change) {
        RunOutcome outcome = Records(records);
        change(outcome);
        return outcome;
    };
    const auto as_is = [](RunOutcome&) {};
    struct Case {
        const char* name;
        bool cancelled;  // a confirmed Cancel before the hand-over
        RunOutcome outcome;
        std::vector<std::string> boxes;  // captions after the hand-over
        int bar;                         // where the bar stays
        const char* outcome_label;
        const char* count_label;
    };
    const Case cases[] = {
        {"completed", false, Records(136), {msg::kDoneCaption}, 2000, "完了", "136 件"},
        {"cancelled, can go on",
         true,
         outcome(52,
                 [](RunOutcome& o) {
                     o.stopped = true;
                     o.resumable = true;
                 }),
         {},
         300,
         "中断",
         "52 件・再開可"},
        {"cancelled before a record",
         true,
         outcome(0, [](RunOutcome& o) { o.stopped = true; }),
         {},
         300,
         "中断",
         "0 件"},
        {"pages not fetched",
         false,
         outcome(136, [](RunOutcome& o) { o.failed_pages = 3; }),
         {msg::kDoneCaption},
         2000,
         "完了・3 ページ失敗",
         "136 件"},
        {"nothing found",
         false,
         outcome(0, as_is),
         {msg::kNothingFoundCaption},
         2000,
         "該当なし",
         "0 件"},
        {"site lost",
         false,
         outcome(20,
                 [](RunOutcome& o) {
                     o.site_lost = Error{ErrorKind::kCannotConnect, "h", ""};
                 }),
         {msg::kErrorCaption},
         300,
         "エラー",
         "接続できません"},
        {"pages not understood",
         false,
         outcome(20,
                 [](RunOutcome& o) {
                     o.layout_changed = Error{ErrorKind::kPageNotUnderstood, "http://h/", ""};
                 }),
         {msg::kErrorCaption},
         300,
         "エラー",
         "ページを読めません"},
        {"file not made",
         false,
         outcome(0, [](RunOutcome& o) { o.output_opened = false; }),
         {msg::kErrorCaption},
         300,
         "エラー",
         "保存できません"},
        {"a write failed",
         false,
         outcome(20,
                 [](RunOutcome& o) {
                     o.failed_writes = 1;
                     o.resumable = true;
                 }),
         {msg::kErrorCaption},
         300,
         "エラー",
         "書き込み失敗・再開可"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_ = ScriptedDesktop();
        desktop_.taskbar_ready = true;
        model_.reset();
        Start("弁理士一覧.csv");
        Model().OnRunStarted(2);
        Model().OnAreaStarted();
        Model().OnEntryDone(0, 3, 10);
        if (c.cancelled) {
            desktop_.answers.push_back({MsgAnswer::Yes, {}});
            Model().CancelClicked();
        }
        const size_t before = desktop_.Messages().size();
        int boxes_seen = 0;
        desktop_.on_box = [&](const MessageRequest&) {
            EXPECT_TRUE(window_.EndShown(c.outcome_label, c.count_label));
            EXPECT_EQ(window_.bar_position, c.bar);
            EXPECT_EQ(desktop_.Count(Kind::BusyCursor), desktop_.Count(Kind::RestoreCursor));
            EXPECT_EQ(desktop_.Count(Kind::TaskbarState), 1);
            ++boxes_seen;
        };
        desktop_.answers.push_back({MsgAnswer::No, {}});
        HandOver(c.outcome);
        std::vector<std::string> boxes;
        for (size_t i = before; i < desktop_.Messages().size(); ++i) {
            boxes.push_back(desktop_.Messages()[i].caption);
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(boxes_seen, static_cast<int>(c.boxes.size()));
        EXPECT_TRUE(window_.EndShown(c.outcome_label, c.count_label));
        EXPECT_EQ(window_.bar_position, c.bar);
        EXPECT_EQ(desktop_.Count(Kind::TaskbarState), 1);
        desktop_.on_box = nullptr;
        desktop_.answers.clear();
        Start("次.csv");
        EXPECT_TRUE(window_.RunningState());
        EXPECT_EQ(window_.status2, "");
        EXPECT_EQ(window_.status, msg::kFetching);
        EXPECT_EQ(window_.bar_position, 0);
    }
}

// The dialog offers the folder of the last file a run made, and no folder
// where no file could be made.
TEST_F(RunModelTest, LastFolderIsOneAFileWasMadeIn) {
    const std::string folder = Path("取得 結果");
    fs::create_directories(Utf8Path(folder));
    const auto offered = [this] {
        desktop_.save_paths.push_back(std::nullopt);
        EXPECT_FALSE(Model().StartClicked());
        return desktop_.calls.back().save.folder;
    };
    // The chosen name is taken by a file the start cannot replace: no run.
    const std::string taken = folder + "/弁理士一覧.csv";
#if defined(_WIN32)
    // A read-only file, which the system does not delete.
    std::ofstream(Utf8Path(taken)) << "old";
    fs::permissions(Utf8Path(taken), fs::perms::owner_write, fs::perm_options::remove);
#else
    // A FIFO, which the program leaves alone (root deletes read-only files).
    ASSERT_EQ(mkfifo(taken.c_str(), 0600), 0);
#endif
    desktop_.save_paths.push_back(taken);
    EXPECT_FALSE(Model().StartClicked());
    fs::permissions(Utf8Path(taken), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(worker_.started.empty());
    EXPECT_EQ(desktop_.Messages().size(), 1u);  // why the file was not replaced
    EXPECT_EQ(offered(), "");
    // The worker could not make the file.
    desktop_.save_paths.push_back(folder + "/結果.csv");
    Model().StartClicked();
    RunOutcome not_made;
    not_made.output_opened = false;
    Model().OnRunFinished(not_made);
    EXPECT_EQ(offered(), "");
    // A run that made its file.
    desktop_.save_paths.push_back(folder + "/結果.csv");
    Model().StartClicked();
    desktop_.answers.push_back({MsgAnswer::No, {}});
    HandOver(Records(3));
    EXPECT_EQ(offered(), folder + "/");
}

TEST_F(RunModelTest, EndWithoutRecords) {
    Start();
    HandOver(Records(0));
    EXPECT_EQ(Model().CurrentStatus(), RunStatus::NothingFound);
    EXPECT_EQ(desktop_.Messages(), (std::vector{kNothingFoundShown}));
    EXPECT_EQ(desktop_.Count(Kind::Beep), 0);
    EXPECT_TRUE(window_.EndShown("該当なし", "0 件"));
}

TEST_F(RunModelTest, EngineFailureIsShownAsAnErrorNotAsAnEnd) {
    Start();
    RunOutcome outcome = Records(2);
    outcome.error = Error{ErrorKind::kUnexpected, {}, "std::bad_alloc"};
    HandOver(outcome);
    EXPECT_EQ(desktop_.Messages(),
              (std::vector{ErrorBox("取得中にエラーが発生しました。\nstd::bad_alloc")}));
    EXPECT_EQ(desktop_.Count(Kind::Beep), 0);
    EXPECT_TRUE(window_.EndShown("エラー", "予期しないエラー"));
}

// Each row of the Cancel table while the worker runs.
TEST_F(RunModelTest, CancelTable) {
    struct Case {
        const char* name;
        std::vector<MsgAnswer> answers;  // Cancel pressed once per answer
        bool close_first;                // a confirmed close before the Cancels
        RunStatus status;
        int stop_requests;
        int questions;
        const char* outcome_label;  // the end on the upper status line
    };
    const Case cases[] = {
        {"Yes", {MsgAnswer::Yes}, false, RunStatus::Stopped, 1, 1, "中断"},
        {"No", {MsgAnswer::No}, false, RunStatus::Normal, 0, 1, "完了"},
        // A second press asks nothing and repeats the stop request.
        {"Yes then again",
         {MsgAnswer::Yes, MsgAnswer::Ok},
         false,
         RunStatus::Stopped,
         2,
         1,
         "中断"},
        {"after a confirmed close", {MsgAnswer::Ok}, true, RunStatus::Closing, 2, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        Start();
        if (c.close_first) {
            desktop_.answers.push_back({MsgAnswer::Yes, {}});
            EXPECT_FALSE(CloseWindow());
        }
        for (MsgAnswer answer : c.answers) {
            if (answer != MsgAnswer::Ok) {
                desktop_.answers.push_back({answer, {}});
            }
            Model().CancelClicked();
        }
        EXPECT_EQ(Model().CurrentStatus(), c.status);
        EXPECT_EQ(worker_.stop_requests, c.stop_requests);
        EXPECT_EQ(static_cast<int>(desktop_.Messages().size()), c.questions);
        // Until the worker hands over, the window stays as it was.
        EXPECT_TRUE(Model().Running());
        EXPECT_TRUE(window_.RunningState());
        desktop_.answers.push_back({MsgAnswer::No, {}});
        RunOutcome outcome = Records(1);
        outcome.stopped = c.stop_requests > 0;
        HandOver(outcome);
        if (c.close_first) {
            EXPECT_EQ(window_.event_loop_ended, 1);
            break;
        }
        EXPECT_TRUE(window_.EndShown(c.outcome_label, "1 件"));
    }
}

TEST_F(RunModelTest, StoppedRunEndsSilently) {
    Start();
    desktop_.answers.push_back({MsgAnswer::Yes, {}});
    EXPECT_TRUE(Model().CancelClicked());
    RunOutcome outcome = Records(1);
    outcome.stopped = true;
    HandOver(outcome);
    EXPECT_EQ(desktop_.Messages(), (std::vector{kCancelAsked}));
    EXPECT_TRUE(window_.EndShown("中断", "1 件"));
    EXPECT_EQ(Model().CurrentStatus(), RunStatus::Stopped);
    EXPECT_EQ(desktop_.Count(Kind::BusyCursor), desktop_.Count(Kind::RestoreCursor));
}

// A Cancel that comes as the worker finishes, before its hand-over arrives:
// it is an ordinary Cancel of a running run, and the run ends once.
TEST_F(RunModelTest, CancelBeforeTheQueuedHandOverEndsTheRunOnce) {
    Start();
    desktop_.answers.push_back({MsgAnswer::No, {}});
    EXPECT_FALSE(Model().CancelClicked());
    desktop_.answers.push_back({MsgAnswer::Yes, {}});
    HandOver(Records(4));
    EXPECT_FALSE(Model().CancelClicked());  // after the end: nothing
    EXPECT_EQ(desktop_.Messages(), (std::vector{kCancelAsked, kDoneAsked}));
    EXPECT_EQ(desktop_.Count(Kind::Beep), 1);
    EXPECT_EQ(desktop_.Count(Kind::Alert), 1);
    EXPECT_EQ(desktop_.Count(Kind::OpenFile), 1);
    EXPECT_TRUE(window_.EndShown("完了", "4 件"));
}

// The hand-over arrives while the Cancel question is open: the question is
// taken away, whatever the user was about to answer, and the end of the run
// is shown after it, not on top of it.
TEST_F(RunModelTest, HandOverWhileTheCancelQuestionIsOpen) {
    Start();
    int boxes_open_at_end = -1;
    desktop_.answers.push_back({MsgAnswer::Yes, [&] { HandOver(Records(2)); }});
    desktop_.answers.push_back({MsgAnswer::No, [&] { boxes_open_at_end = desktop_.open_boxes; }});
    Model().CancelClicked();
    EXPECT_EQ(desktop_.Messages(), (std::vector{kCancelAsked, kDoneAsked}));
    EXPECT_EQ(desktop_.Count(Kind::Dismiss), 1);
    EXPECT_EQ(boxes_open_at_end, 1);  // the completion question alone
    EXPECT_EQ(worker_.stop_requests, 0);
    EXPECT_EQ(Model().CurrentStatus(), RunStatus::Normal);
    EXPECT_TRUE(window_.EndShown("完了", "2 件"));
    // The next run starts afresh.
    Start("second.csv");
    EXPECT_EQ(Model().CurrentStatus(), RunStatus::Normal);
    EXPECT_EQ(worker_.started.size(), 2u);
}

// The hand-over arrives while the close question is open: the question stays.
// Yes ends the program without the completion question; No shows the end.
TEST_F(RunModelTest, HandOverWhileTheCloseQuestionIsOpen) {
    for (MsgAnswer answer : {MsgAnswer::Yes, MsgAnswer::No}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        desktop_ = ScriptedDesktop();
        window_ = FakeWindow();
        window_.ticked = {1};
        model_.reset();
        Start();
        desktop_.answers.push_back({answer, [&] { HandOver(Records(2)); }});
        desktop_.answers.push_back({MsgAnswer::No, {}});
        EXPECT_FALSE(CloseWindow());
        EXPECT_EQ(desktop_.Count(Kind::Dismiss), 0);
        EXPECT_EQ(worker_.stop_requests, 0);
        if (answer == MsgAnswer::Yes) {
            EXPECT_EQ(desktop_.Messages(), (std::vector{kCloseAsked}));
            EXPECT_EQ(window_.event_loop_ended, 1);
            EXPECT_EQ(window_.settings_saved, 1);
            desktop_.answers.clear();
        } else {
            EXPECT_EQ(desktop_.Messages(), (std::vector{kCloseAsked, kDoneAsked}));
            EXPECT_EQ(window_.event_loop_ended, 0);
            EXPECT_TRUE(window_.EndShown("完了", "2 件"));
        }
        Model().OnRunFinished(Records(2));  // a stray second hand-over changes nothing
        EXPECT_EQ(desktop_.Count(Kind::Message), answer == MsgAnswer::Yes ? 1 : 2);
    }
}

TEST_F(RunModelTest, CloseDuringARun) {
    for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        SCOPED_TRACE(answer == MsgAnswer::Yes ? "Yes" : "No");
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        model_.reset();
        Start();
        desktop_.answers.push_back({answer, {}});
        EXPECT_FALSE(CloseWindow());
        EXPECT_EQ(desktop_.Messages(), (std::vector{kCloseAsked}));
        EXPECT_EQ(window_.settings_saved, 0);
        EXPECT_TRUE(window_.RunningState());
        if (answer == MsgAnswer::No) {
            EXPECT_EQ(Model().CurrentStatus(), RunStatus::Normal);
            EXPECT_EQ(worker_.stop_requests, 0);
            desktop_.answers.push_back({MsgAnswer::No, {}});
            HandOver(Records(1));
            EXPECT_EQ(window_.event_loop_ended, 0);
            continue;
        }
        EXPECT_EQ(Model().CurrentStatus(), RunStatus::Closing);
        EXPECT_EQ(worker_.stop_requests, 1);
        HandOver(Records(1));
        // Ended through the run's end: settings saved, no completion message.
        EXPECT_EQ(window_.event_loop_ended, 1);
        EXPECT_EQ(window_.settings_saved, 1);
        EXPECT_EQ(desktop_.Messages().size(), 1u);
        EXPECT_FALSE(window_.cancel_enabled);
        EXPECT_FALSE(window_.start_enabled);
        EXPECT_EQ(desktop_.Count(Kind::BusyCursor), desktop_.Count(Kind::RestoreCursor));
        // A close after that is not asked about again.
        EXPECT_TRUE(CloseWindow());
        EXPECT_EQ(desktop_.Messages().size(), 1u);
    }
}

// A close confirmed while the end of the run is on the screen ends the
// program; the answer to the completion question then opens nothing.
TEST_F(RunModelTest, CloseWhileTheCompletionQuestionIsOpen) {
    Start();
    desktop_.answers.push_back({MsgAnswer::Yes, [&] {
                                    desktop_.answers.push_back({MsgAnswer::Yes, {}});
                                    EXPECT_FALSE(CloseWindow());
                                }});
    HandOver(Records(2));
    EXPECT_EQ(desktop_.Messages(), (std::vector{kDoneAsked, kCloseAsked}));
    EXPECT_EQ(window_.event_loop_ended, 1);
    EXPECT_EQ(desktop_.Count(Kind::OpenFile), 0);
    EXPECT_FALSE(window_.start_enabled);  // no idle state after the end
}

TEST_F(RunModelTest, CloseWhenIdleSavesAndCloses) {
    EXPECT_TRUE(CloseWindow());
    EXPECT_EQ(window_.settings_saved, 1);
    EXPECT_TRUE(desktop_.calls.empty());
}

// The session ends (signing off): never a box, whatever the window is at; a
// run is stopped as by Cancel, the ticks are saved once and the loop ends.
// What the worker hands over afterwards shows nothing.
TEST_F(RunModelTest, SessionEndingAsksNothingStopsTheRunAndSavesTheTicks) {
    enum class At { Idle, Running, CancelQuestionOpen, CloseQuestionOpen, CompletionQuestionOpen };
    struct Case {
        const char* what;
        At at;
        int stops;
        int dismissed;
    };
    const Case cases[] = {
        {"idle", At::Idle, 0, 0},
        {"running", At::Running, 1, 0},
        {"Cancel question open", At::CancelQuestionOpen, 1, 1},
        {"close question open", At::CloseQuestionOpen, 1, 1},
        {"completion question open", At::CompletionQuestionOpen, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desktop_ = ScriptedDesktop();
        window_ = FakeWindow();
        worker_ = FakeWorker();
        window_.ticked = {1};
        model_.reset();
        auto session_ends = [this] { Model().SessionEnding(); };
        if (c.at != At::Idle) {
            Start();
        }
        size_t boxes = 0;
        switch (c.at) {
            case At::Idle:
            case At::Running:
                session_ends();
                break;
            case At::CancelQuestionOpen:
                desktop_.answers.push_back({MsgAnswer::No, session_ends});
                EXPECT_FALSE(Model().CancelClicked());
                boxes = 1;
                break;
            case At::CloseQuestionOpen:
                desktop_.answers.push_back({MsgAnswer::No, session_ends});
                EXPECT_FALSE(CloseWindow());
                boxes = 1;
                break;
            case At::CompletionQuestionOpen:
                desktop_.answers.push_back({MsgAnswer::Yes, session_ends});
                HandOver(Records(2));
                boxes = 1;
                break;
        }
        EXPECT_EQ(desktop_.Messages().size(), boxes);
        EXPECT_EQ(desktop_.Count(Kind::Dismiss), c.dismissed);
        EXPECT_EQ(worker_.stop_requests, c.stops);
        EXPECT_EQ(window_.settings_saved, 1);
        EXPECT_EQ(window_.event_loop_ended, 1);
        EXPECT_TRUE(Model().Ended());
        // A Yes to the completion question that the session cut short opens nothing.
        EXPECT_EQ(desktop_.Count(Kind::OpenFile), 0);

        if (c.at != At::CompletionQuestionOpen) {
            RunOutcome stopped = Records(1);
            stopped.stopped = c.stops > 0;
            Model().OnRunFinished(stopped);
        }
        Model().SessionEnding();  // told again, as the system may
        EXPECT_TRUE(CloseWindow());
        EXPECT_EQ(desktop_.Messages().size(), boxes);
        EXPECT_EQ(window_.settings_saved, 1);
        EXPECT_EQ(window_.event_loop_ended, 1);
    }
}

TEST_F(RunModelTest, HandOverAfterShutdownChangesNothing) {
    Start();
    Model().Shutdown();
    Model().OnRunFinished(Records(3));
    EXPECT_TRUE(desktop_.Messages().empty());
    EXPECT_EQ(window_.event_loop_ended, 0);
}

}  // namespace
}  // namespace palvenor::ui::test
