// Start on a file whose run was cancelled: the window asks whether to go on,
// and the engine's run, given what the window chose, against the stand-in.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/durable_file.h"
#include "core/messages.h"
#include "core/run_setup.h"
#include "core/search_run.h"
#include "fake_window.h"
#include "file_text.h"
#include "scripted_desktop.h"
#include "standin/standin_site.h"
#include "ui/run_model.h"

namespace palvenor::ui::test {
namespace {

namespace fs = std::filesystem;
using palvenor::test::ReadFile;

// The worker's side: the engine itself, its stop flag raised after a number
// of entries, as a Cancel does.
class StoppingHost : public RunHost {
public:
    explicit StoppingHost(int stop_after) : stop_after_(stop_after) {}
    bool StopRequested() override { return stop_after_ >= 0 && shown_ >= stop_after_; }
    void SyncInitProgress(const RunCounters&) override {}
    void SyncStepArea(const RunCounters&) override {}
    void SyncShowCount(const RunCounters&) override { ++shown_; }
    void SyncFinish(const RunOutcome&) override {}

private:
    int stop_after_;
    int shown_ = 0;
};

const MessageRequest kResumeAsked = {msg::kResumeQuestion, msg::kResumeCaption,
                                     MsgButtons::YesNoCancel, MsgIcon::Question, MsgAnswer::Yes};

class RunModelResumeTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-resume-model-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_TRUE(site_.Start(0));
        setenv("PALVENOR_SITE_BASE", site_.BaseUrl().c_str(), 1);
        setenv("PALVENOR_SETTINGS_FILE", Path("kst.ini").c_str(), 1);
        setenv("PALVENOR_PAGE_FILE", Path("tmp.dat").c_str(), 1);
        setenv("PALVENOR_STATE_FILE", Path("state.ini").c_str(), 1);
        setenv("PALVENOR_JOURNAL_DIR", Path("journal").c_str(), 1);
        setenv("PALVENOR_DELAY_MS", "0", 1);
        window_.ticked = {10, 11, 12};
    }
    void TearDown() override {
        site_.Stop();
        for (const char* name :
             {"PALVENOR_SITE_BASE", "PALVENOR_SETTINGS_FILE", "PALVENOR_PAGE_FILE",
              "PALVENOR_STATE_FILE", "PALVENOR_JOURNAL_DIR", "PALVENOR_DELAY_MS"}) {
            unsetenv(name);
        }
        fs::remove_all(dir_);
    }

    std::string Path(const char* name) const { return (dir_ / name).string(); }

    // What an uninterrupted run of the ticked areas writes.
    std::string WholeRun() {
        Result<RunConfig> config =
            AssembleRun({std::nullopt, window_.ticked, Path("whole.csv"), {}});
        EXPECT_TRUE(config.ok());
        StoppingHost host(-1);
        Execute(*config, host);
        return ReadFile(Path("whole.csv"));
    }

    // Start on out.csv; the worker runs the engine, stopped after
    // stop_after entries by a confirmed Cancel (-1: to the end).
    void StartAndRun(int stop_after) {
        desktop_.save_paths.push_back(Path("out.csv"));
        const size_t workers = worker_.started.size();
        model_.btnActionClick();
        if (worker_.started.size() == workers) {
            return;
        }
        if (stop_after >= 0) {
            desktop_.answers.push_back({MsgAnswer::Yes, nullptr});
            model_.btnCancelClick();
        }
        StoppingHost host(stop_after);
        model_.SyncFinish(Execute(worker_.started.back(), host));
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("out.csv"));
        worker_.started.clear();
        StartAndRun(7);
        const std::string cancelled = ReadFile(Path("out.csv"));
        ASSERT_FALSE(cancelled.empty());
        ASSERT_FALSE(model_.Running());

        desktop_.calls.clear();
        desktop_.answers.push_back({c.answer, nullptr});
        if (c.workers == 2) {
            desktop_.answers.push_back({MsgAnswer::No, nullptr});  // not opening the file
        }
        StartAndRun(-1);
        EXPECT_EQ(desktop_.calls.at(0).save.resumable,
                  std::vector<std::string>{FullPath(Path("out.csv"))});
        ASSERT_GE(desktop_.Messages().size(), 1u);
        EXPECT_EQ(desktop_.Messages()[0], kResumeAsked);
        ASSERT_EQ(worker_.started.size(), c.workers);
        EXPECT_EQ(worker_.started.back().resume.has_value(), c.goes_on);
        EXPECT_EQ(ReadFile(Path("out.csv")), c.written.empty() ? cancelled : c.written);
        EXPECT_FALSE(model_.Running());
    }
}

// A run of other areas on the same file is no run to go on with: the
// dialog's own overwrite question covers the file, and the run starts over.
TEST_F(RunModelResumeTest, OtherAreasStartOver) {
    StartAndRun(4);
    window_.ticked = {10, 11};
    desktop_.calls.clear();
    StartAndRun(-1);
    EXPECT_TRUE(desktop_.calls.at(0).save.resumable.empty());
    EXPECT_FALSE(worker_.started.back().resume.has_value());
}

}  // namespace
}  // namespace palvenor::ui::test
