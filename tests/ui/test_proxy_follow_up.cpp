// The offer to go through the system's proxy after a run that could not
// reach the site directly: only when a proxy is set up and the run went
// direct, Yes keeps Proxy=system in kst.ini, No is remembered per user and
// the question is not asked again. The settings and state files sit in
// Japanese folders with spaces.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/base/messages.h"
#include "core/run/error_text.h"
#include "fake_window.h"
#include "file_text.h"
#include "model_files.h"
#include "scripted_desktop.h"
#include "ui/box_text.h"
#include "ui/run_model.h"
#include "ui/window_texts.h"

namespace palvenor::ui::test {
namespace {

using palvenor::test::Contains;
using palvenor::test::ReadFile;
using palvenor::test::Utf8Path;
namespace fs = std::filesystem;

const char kSiteBase[] = "http://127.0.0.1:9";

RunOutcome Lost(ErrorKind kind, const std::string& detail) {
    RunOutcome outcome;
    outcome.output_opened = true;
    outcome.site_lost = Error{kind, detail, "why"};
    return outcome;
}

class ProxyFollowUpTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-proxy-question-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(Utf8Path(root_ + "/設定 フォルダ"));
        fs::create_directories(Utf8Path(root_ + "/取得 結果"));
        settings_ = root_ + "/設定 フォルダ/kst.ini";
        palvenor::test::PointModelFiles(settings_, root_ + "/設定 フォルダ");
        fs::remove(Utf8Path(root_ + "/設定 フォルダ/state.ini"));
        // The address from the environment: its own follow-up only adds a
        // line, and the proxy's is the one question.
        setenv("PALVENOR_SITE_BASE", kSiteBase, 1);
        for (const char* name : kProxyVariables) {
            unsetenv(name);
        }
        window_.ticked = {0, 3};
    }
    void TearDown() override {
        EXPECT_EQ(desktop_.unscripted, 0);
        for (const char* name : kProxyVariables) {
            unsetenv(name);
        }
        palvenor::test::ForgetModelFiles();
        fs::remove_all(Utf8Path(root_));
    }

    void WriteSettings(const std::string& proxy_line) {
        std::ofstream(Utf8Path(settings_), std::ios::binary) << "[Config]\r\nArea=1001\r\n"
                                                             << proxy_line;
    }

    // One run from Start to its end, the user answering as given.
    void RunToEnd(const RunOutcome& outcome, std::vector<MsgAnswer> answers) {
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        for (MsgAnswer answer : answers) {
            desktop_.answers.push_back({answer, {}});
        }
        model_ = std::make_unique<RunModel>(window_, desktop_, worker_);
        desktop_.save_paths.push_back(root_ + "/取得 結果/弁理士一覧.csv");
        model_->StartClicked();
        ASSERT_EQ(worker_.started.size(), 1u);
        std::ofstream(Utf8Path(model_->OutputPath())) << "header\r\n";
        model_->OnRunFinished(outcome);
    }

    // The questions among the boxes shown.
    std::vector<std::string> Questions() const {
        std::vector<std::string> asked;
        for (const MessageRequest& box : desktop_.Messages()) {
            if (box.buttons == MsgButtons::YesNo) {
                asked.push_back(box.caption);
            }
        }
        return asked;
    }

    static constexpr const char* kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                                      "all_proxy", "ALL_PROXY"};
    std::string root_;
    std::string settings_;
    FakeWindow window_;
    ScriptedDesktop desktop_;
    FakeWorker worker_;
    std::unique_ptr<RunModel> model_;
};

// Not offered where it cannot help: no proxy set up, a run that went
// through one already, or an end that is no lost site.
TEST_F(ProxyFollowUpTest, AskedOnlyAfterADirectRunLostItsSiteWhileAProxyIsSetUp) {
    RunOutcome finished;
    finished.output_opened = true;
    finished.failed_pages = 1;
    const struct {
        const char* name;
        const char* variable;  // set to a proxy's address; null: none
        const char* proxy_line;
        RunOutcome outcome;
        bool asked;
    } cases[] = {
        {"no proxy set up", nullptr, "", Lost(ErrorKind::kCannotConnect, "127.0.0.1:9"), false},
        {"https_proxy set", "https_proxy", "", Lost(ErrorKind::kCannotConnect, "127.0.0.1:9"),
         true},
        {"http_proxy set, Proxy=none", "http_proxy", "Proxy=none\r\n",
         Lost(ErrorKind::kTimedOut, "127.0.0.1:9"), true},
        {"the run went through the system's proxy", "https_proxy", "Proxy=system\r\n",
         Lost(ErrorKind::kProxyUnreachable, "http://127.0.0.1:3128"), false},
        {"the run went through a named proxy", "https_proxy", "Proxy=http://127.0.0.1:3128\r\n",
         Lost(ErrorKind::kProxyFailed, "http://127.0.0.1:3128"), false},
        {"name not found", "https_proxy", "", Lost(ErrorKind::kNameNotFound, "example.invalid"),
         true},
        // A proxy changes nothing about a certificate or the site's answers.
        {"certificate not trusted", "https_proxy", "", Lost(ErrorKind::kTls, "127.0.0.1:9"), false},
        {"the site answered with errors", "https_proxy", "",
         Lost(ErrorKind::kHttpStatus, "127.0.0.1:9"), false},
        {"pages failed, the site was not lost", "https_proxy", "", finished, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : kProxyVariables) {
            unsetenv(name);
        }
        if (c.variable) {
            setenv(c.variable, "http://127.0.0.1:3128", 1);
        }
        WriteSettings(c.proxy_line);
        RunToEnd(c.outcome, {MsgAnswer::No});
        EXPECT_EQ(Questions().size(), c.asked ? 1u : 0u);
        if (c.asked) {
            const std::vector<MessageRequest> boxes = desktop_.Messages();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, msg::kProxyCaption);
            EXPECT_TRUE(Contains(boxes[0].text, DescribeSiteLost(*c.outcome.site_lost)));
            EXPECT_TRUE(Contains(boxes[0].text, msg::kProxyQuestion));
            // Forget the No for the next case.
            fs::remove(Utf8Path(root_ + "/設定 フォルダ/state.ini"));
        } else {
            desktop_.answers.clear();
        }
    }
}

// No is kept for the user and the question is not asked again; Yes keeps
// Proxy=system beside the other settings and tells the user to start again.
TEST_F(ProxyFollowUpTest, NoIsRememberedAndYesKeepsTheSystemsProxy) {
    setenv("https_proxy", "http://127.0.0.1:3128", 1);
    WriteSettings("");
    const RunOutcome lost = Lost(ErrorKind::kCannotConnect, "127.0.0.1:9");

    RunToEnd(lost, {MsgAnswer::No});
    EXPECT_EQ(Questions(), (std::vector<std::string>{msg::kProxyCaption}));
    EXPECT_FALSE(Contains(ReadFile(settings_), "Proxy"));
    RunToEnd(lost, {});
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(desktop_.Messages().size(), 1u);

    // Another user, or the same one with a fresh state file.
    fs::remove(Utf8Path(root_ + "/設定 フォルダ/state.ini"));
    RunToEnd(lost, {MsgAnswer::Yes});
    EXPECT_EQ(Questions(), (std::vector<std::string>{msg::kProxyCaption}));
    EXPECT_TRUE(desktop_.Showed(msg::kProxySaved));
    EXPECT_TRUE(Contains(ReadFile(settings_), "Proxy=system\r\n")) << ReadFile(settings_);
    EXPECT_TRUE(Contains(ReadFile(settings_), "Area=1001")) << ReadFile(settings_);
    // The next run goes through the proxy, so the question is not asked.
    RunToEnd(Lost(ErrorKind::kProxyUnreachable, "http://127.0.0.1:3128"), {});
    EXPECT_TRUE(Questions().empty());
}

}  // namespace
}  // namespace palvenor::ui::test
