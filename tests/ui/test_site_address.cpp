// The site address from the window: the dialog that asks for it and keeps it
// in kst.ini, and the question after a run that could not reach the site,
// with kst.ini and the CSV in Japanese folders with spaces and long names.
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
#include "ui/end_questions.h"
#include "ui/run_model.h"
#include "ui/window_texts.h"

namespace palvenor::ui::test {
namespace {

using Kind = DesktopCall::Kind;
using palvenor::test::Contains;
using palvenor::test::ReadFile;
using palvenor::test::Utf8Path;
namespace fs = std::filesystem;

// Both addresses are written as the program keeps them, scheme in small letters and no slash at
// the end, so a kept line or a started run can be compared with them letter for letter.
const char kOldAddress[] = "http://127.0.0.1:9";
const char kNewAddress[] = "http://127.0.0.1:45059";

// Boxes break over-long runs such as the deep paths these tests use.
MessageRequest ErrorBox(const std::string& text) {
    return {WrapLongRuns(text), msg::kErrorCaption, MsgButtons::Ok, MsgIcon::Information,
            MsgAnswer::Ok};
}

// The whole box is compared, not just its text: a changed caption, icon or button set fails the
// test, and so does a default button other than No.
MessageRequest ChangeQuestion(const std::string& text) {
    return {WrapLongRuns(text), msg::kSiteBaseChangeCaption, MsgButtons::YesNo, MsgIcon::Question,
            MsgAnswer::No};
}

// The reason the dialog gives for staying open, and the text its field holds from then on. An
// accept in the next round takes that replacement.
TextProblem Problem(const char* reason, const std::string& replacement) {
    return {reason, replacement};
}

// The run ends without reaching the site, its output file already open. With found_any the outcome
// counts 3 records, which is what makes the question add that another address needs a new file.
RunOutcome SiteLost(bool found_any) {
    RunOutcome outcome;
    outcome.output_opened = true;
    outcome.found_any = found_any;
    outcome.records = found_any ? 3 : 0;
    outcome.site_lost = Error{ErrorKind::kCannotConnect, "127.0.0.1:9", "refused"};
    return outcome;
}

RunOutcome LayoutChanged() {
    RunOutcome outcome;
    outcome.output_opened = true;
    // site_lost stays empty here, which is how Reason() tells this ending from SiteLost().
    outcome.layout_changed =
        Error{ErrorKind::kPageNotUnderstood, "http://127.0.0.1:9/area/search1.php", {}};
    return outcome;
}

// The line a kst.ini holds for the address, or empty.
std::string SiteBaseLine(const std::string& settings) {
    const std::string text = ReadFile(settings);
    const size_t at = text.find("SiteBase=");
    return at == std::string::npos ? "" : text.substr(at, text.find_first_of("\r\n", at) - at);
}

class SiteAddressTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/palvenor-address-XXXXXX";
        // mkdtemp writes the folder's name into pattern itself, so the array must be writable and
        // root_ is taken only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // The last folder's name takes 117 bytes in UTF-8, 19 characters of three bytes and 60 of
        // one, which is long but within the 255 a Linux file name may have. The path turns up in
        // the dialog's prompt.
        const std::string folder =
            root_ + "/設定 フォルダ/とても長い名前の設定フォルダ　その二　" + std::string(60, 'x');
        fs::create_directories(Utf8Path(folder));
        fs::create_directories(Utf8Path(root_ + "/取得 結果"));
        settings_ = folder + "/kst.ini";
        // An address in the environment goes before the one in kst.ini, and the environment
        // outlives a single test in the same process. Left set, it would hide what WriteSettings()
        // writes.
        unsetenv("PALVENOR_SITE_BASE");
        palvenor::test::PointModelFiles(settings_, root_);
        window_.ticked = {0, 3};
    }
    void TearDown() override {
        EXPECT_EQ(desktop_.unscripted, 0);
        palvenor::test::ForgetModelFiles();
        fs::remove_all(Utf8Path(root_));
    }

    // Built at the first use, so that a test can write kst.ini and set the environment before the
    // model exists. After model_.reset() the next call builds a new one on the same fakes, as a
    // newly started window would.
    RunModel& Model() {
        if (!model_) {
            model_ = std::make_unique<RunModel>(window_, desktop_, worker_);
        }
        return *model_;
    }
    // Replaces the whole file. An empty site_base leaves the key out rather than writing it
    // without a value, and the Area line is there to show that keeping an address does not lose
    // the other settings.
    void WriteSettings(const std::string& site_base) {
        std::ofstream(Utf8Path(settings_), std::ios::binary)
            << "[Config]\r\nArea=1001\r\n"
            << (site_base.empty() ? "" : "SiteBase=" + site_base + "\r\n");
    }
    void Start() {
        desktop_.save_paths.push_back(root_ + "/取得 結果/弁理士一覧.csv");
        Model().StartClicked();
    }
    // Ends the run that Start() began, so it needs one that has started. The file is laid at the
    // path the model chose, so that something is there when the model handles the end; its text is
    // not a result file's.
    void HandOver(const RunOutcome& outcome) {
        std::ofstream(Utf8Path(Model().OutputPath())) << "header\r\n";
        Model().OnRunFinished(outcome);
    }
    // The outcome must hold site_lost or layout_changed: with neither, an empty optional would be
    // read.
    std::string Reason(const RunOutcome& outcome) const {
        return outcome.site_lost ? DescribeSiteLost(*outcome.site_lost)
                                 : DescribeLayoutChanged(*outcome.layout_changed);
    }
    // One entry for each dialog opened, in order. A dialog that stays open after a failed check is
    // still one entry; its single checks are in desktop_.text_rounds.
    std::vector<TextRequest> Dialogs() const {
        std::vector<TextRequest> dialogs;
        for (const DesktopCall& call : desktop_.calls) {
            if (call.kind == Kind::TextDialog) {
                dialogs.push_back(call.text);
            }
        }
        return dialogs;
    }

    std::string root_;
    std::string settings_;
    FakeWindow window_;
    ScriptedDesktop desktop_;
    FakeWorker worker_;
    std::unique_ptr<RunModel> model_;
};

// Start with no address anywhere: what the user types, what the dialog says
// back while it stays open, and what a run and kst.ini get.
TEST_F(SiteAddressTest, DialogAtStart) {
#if !defined(PALVENOR_TEST_NO_BUILTIN_SITE)
    // A built-in address would give Start one to use even with none in kst.ini or the environment,
    // and the dialog tested here would not open.
    GTEST_SKIP() << "built with a site address";
#endif
    struct Case {
        const char* name;
        // One for each round: a text is typed and confirmed, Accept() confirms what the field
        // already holds, and nullopt cancels. If they run out while a problem is shown, the dialog
        // ends without an address.
        std::vector<TextAnswer> presses;
        std::vector<TextRound> rounds;
        const char* started_with;  // null: no run, and nothing kept
    };
    const std::string invalid = msg::kSiteBaseInvalid;
    const Case cases[] = {
        {"a pasted http address is kept", {kNewAddress}, {{kNewAddress, {}}}, kNewAddress},
        {"a Japanese host name is not an address the site takes",
         {"https://弁理士.example/"},
         {{"https://弁理士.example/", Problem(msg::kSiteBaseInvalid, "https://弁理士.example/")}},
         nullptr},
        {"https is kept, its slash dropped",
         {"HTTPS://Example.test/"},
         {{"HTTPS://Example.test/", {}}},
         "https://Example.test"},
        {"a bare host: https offered, then accepted",
         {"example.test:8080", TextAnswer::Accept()},
         {{"example.test:8080", Problem(msg::kSiteBaseAskSchemeAdded, "https://example.test:8080")},
          {"https://example.test:8080", {}}},
         "https://example.test:8080"},
        {"a bare host: https offered, put right to http",
         {"127.0.0.1:45059", kNewAddress},
         {{"127.0.0.1:45059", Problem(msg::kSiteBaseAskSchemeAdded, "https://127.0.0.1:45059")},
          {kNewAddress, {}}},
         kNewAddress},
        {"an address pasted after the scheme left in the field",
         {"https://http://127.0.0.1:45059", kNewAddress},
         {{"https://http://127.0.0.1:45059",
           Problem(msg::kSiteBaseInvalid, "https://http://127.0.0.1:45059")},
          {kNewAddress, {}}},
         kNewAddress},
        {"OK on the scheme alone",
         {TextAnswer::Accept()},
         {{"https://", Problem(msg::kSiteBaseInvalid, "https://")}},
         nullptr},
        {"an empty field", {""}, {{"", Problem(msg::kSiteBaseAskEmpty, "")}}, nullptr},
        {"another scheme: text and reason stay, then cancelled",
         {"ftp://host", std::nullopt},
         {{"ftp://host", Problem(msg::kSiteBaseInvalid, "ftp://host")}},
         nullptr},
        {"a host with a path is not offered https",
         {"example.test/area"},
         {{"example.test/area", Problem(msg::kSiteBaseInvalid, "example.test/area")}},
         nullptr},
        {"cancelled", {std::nullopt}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings("");
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        window_ = FakeWindow();
        // The new FakeWindow has lost the ticks SetUp() made, so they are set again.
        window_.ticked = {0, 3};
        // Without this the model of the case before would go on, with whatever it still holds of
        // that case's address.
        model_.reset();
        // Scripted before Start(), because the dialog opens and is answered inside StartClicked().
        desktop_.texts.assign(c.presses.begin(), c.presses.end());
        Start();

        ASSERT_EQ(Dialogs().size(), 1u);
        const TextRequest asked = Dialogs()[0];
        EXPECT_EQ(asked.caption, msg::kSiteBaseAskCaption);
        EXPECT_EQ(asked.text, "https://");
        EXPECT_TRUE(Contains(asked.prompt, settings_)) << asked.prompt;
        // The prompt must not contain the words for "will not ask".
        EXPECT_FALSE(Contains(asked.prompt, "尋ねません")) << asked.prompt;
        EXPECT_EQ(desktop_.text_rounds, c.rounds);
        // A failed check is said in the dialog, never in a box of its own.
        EXPECT_TRUE(desktop_.Messages().empty());
        if (c.started_with == nullptr) {
            EXPECT_TRUE(worker_.started.empty());
            EXPECT_TRUE(window_.Idle());
            // Empty means no SiteBase line at all, so a refused or cancelled address does not
            // leave an empty key behind either.
            EXPECT_EQ(SiteBaseLine(settings_), "");
            continue;
        }
        ASSERT_EQ(worker_.started.size(), 1u);
        EXPECT_EQ(worker_.started[0].site_base, c.started_with);
        EXPECT_EQ(SiteBaseLine(settings_), std::string("SiteBase=") + c.started_with);
        EXPECT_TRUE(Contains(ReadFile(settings_), "Area=1001"));
    }
}

// A run that could not reach the site or read its pages, with the address
// the run used where the user left it: the question, the dialog it opens,
// and what kst.ini and the next Start get.
TEST_F(SiteAddressTest, QuestionAfterTheSiteWasLost) {
    struct Case {
        const char* name;
        RunOutcome outcome;
        MsgAnswer answer;
        std::vector<TextAnswer> presses;
        bool needs_new_file;
        const char* kept;  // the address kst.ini holds afterwards
    };
    const Case cases[] = {
        {"No: nothing asked or kept", SiteLost(false), MsgAnswer::No, {}, false, kOldAddress},
        {"Yes: the new address is kept",
         SiteLost(false),
         MsgAnswer::Yes,
         {kNewAddress},
         false,
         kNewAddress},
        {"records written: a new file is needed",
         SiteLost(true),
         MsgAnswer::Yes,
         {kNewAddress},
         true,
         kNewAddress},
        {"pages not understood: a bare host is put right",
         LayoutChanged(),
         MsgAnswer::Yes,
         {"127.0.0.1:45059", kNewAddress},
         false,
         kNewAddress},
        {"Yes, then the dialog cancelled",
         SiteLost(false),
         MsgAnswer::Yes,
         {std::nullopt},
         false,
         kOldAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(kOldAddress);
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        model_.reset();
        // kst.ini holds an address, so this Start needs no dialog. The answers are queued only
        // afterwards and are all for the end of the run.
        Start();
        ASSERT_EQ(worker_.started.size(), 1u);
        desktop_.answers.push_back({c.answer, {}});
        desktop_.texts.assign(c.presses.begin(), c.presses.end());
        HandOver(c.outcome);

        // The parts are joined by single line ends: reason, then the sentence on the new file if
        // records were written, then the question. Without records the question follows the reason
        // directly.
        const std::string question = Reason(c.outcome) + (c.needs_new_file ? "\n" : "") +
                                     (c.needs_new_file ? msg::kSiteBaseChangeNeedsNewFile : "") +
                                     "\n" + msg::kSiteBaseChangeQuestion;
        // Exactly one box: the question carries the reason, so no Error box comes before or after
        // it.
        EXPECT_EQ(desktop_.Messages(), (std::vector{ChangeQuestion(question)}));
        const std::vector<TextRequest> dialogs = Dialogs();
        ASSERT_EQ(dialogs.size(), c.answer == MsgAnswer::Yes ? 1u : 0u);
        if (!dialogs.empty()) {
            EXPECT_EQ(dialogs[0].caption, msg::kSiteBaseAskCaption);
            EXPECT_EQ(dialogs[0].text, kOldAddress);
            EXPECT_TRUE(Contains(dialogs[0].prompt, settings_));
            EXPECT_TRUE(dialogs[0].check);
        }
        EXPECT_EQ(SiteBaseLine(settings_), std::string("SiteBase=") + c.kept);
        EXPECT_TRUE(Contains(ReadFile(settings_), "Area=1001"));
        // The user starts again; the run goes to what kst.ini holds.
        EXPECT_TRUE(window_.Idle());
        // The same model goes on, without a reset, so a changed address must reach the next run
        // without restarting the program.
        Start();
        ASSERT_EQ(worker_.started.size(), 2u);
        EXPECT_EQ(worker_.started[1].site_base, c.kept);
    }
}

// The address typed at Start is as changeable as the one kst.ini held.
TEST_F(SiteAddressTest, AddressTypedAtStartIsOfferedForChange) {
#if !defined(PALVENOR_TEST_NO_BUILTIN_SITE)
    GTEST_SKIP() << "built with a site address";
#endif
    WriteSettings("");
    // The first text answers the dialog at Start, the second the one opened by Yes at the run's
    // end.
    desktop_.texts = {TextAnswer(kOldAddress), TextAnswer(kNewAddress)};
    Start();
    desktop_.answers.push_back({MsgAnswer::Yes, {}});
    HandOver(SiteLost(false));
    ASSERT_EQ(Dialogs().size(), 2u);
    EXPECT_EQ(Dialogs()[1].text, kOldAddress);
    EXPECT_EQ(SiteBaseLine(settings_), std::string("SiteBase=") + kNewAddress);
}

// Where the address cannot be changed from the window, or the end is not the
// site's doing, the Error box stays; the former says where the address is set.
TEST_F(SiteAddressTest, ErrorBoxWhereNothingIsOffered) {
    setenv("PALVENOR_SITE_BASE", kOldAddress, 1);
    // Differs from the environment's address, so the box shows which of the two was in use, and
    // the check at the end of each case shows that this one was left alone.
    WriteSettings("http://127.0.0.1:7");
    RunOutcome failed = SiteLost(true);
    failed.site_lost.reset();
    failed.error = Error{ErrorKind::kUnexpected, {}, "std::bad_alloc"};
    RunOutcome not_opened = SiteLost(false);
    // site_lost is still set, yet the box expected is the one for the file: an output that could
    // not be opened goes before the site's question.
    not_opened.output_opened = false;
    struct Case {
        const char* name;
        bool environment;
        RunOutcome outcome;
        std::string shown;
    };
    const std::string from_environment = std::string("\n") + msg::kSiteBaseInUse + kOldAddress +
                                         "（" + msg::kSiteBaseFromEnvironment + "）";
    const Case cases[] = {
        {"site lost, address from the environment", true, SiteLost(true),
         Reason(SiteLost(true)) + from_environment},
        {"pages not understood, address from the environment", true, LayoutChanged(),
         Reason(LayoutChanged()) + from_environment},
        {"an engine failure", false, failed, std::string(msg::kRunFailed) + "\nstd::bad_alloc"},
        {"the file could not be made", false, not_opened, msg::kOutputNotOpened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.environment) {
            setenv("PALVENOR_SITE_BASE", kOldAddress, 1);
        } else {
            // Now the address comes from kst.ini, where it could be changed. That no question
            // appears is therefore due to the kind of ending, not to the address's source.
            unsetenv("PALVENOR_SITE_BASE");
        }
        desktop_ = ScriptedDesktop();
        worker_ = FakeWorker();
        model_.reset();
        Start();
        ASSERT_EQ(worker_.started.size(), 1u);
        HandOver(c.outcome);
        EXPECT_EQ(desktop_.Messages(), (std::vector{ErrorBox(c.shown)}));
        EXPECT_EQ(desktop_.Count(Kind::TextDialog), 0);
        EXPECT_EQ(SiteBaseLine(settings_), "SiteBase=http://127.0.0.1:7");
        EXPECT_TRUE(window_.Idle());
    }
}

// A follow-up that only records: to see the questions as a sequence.
class RecordingFollowUp : public FollowUp {
public:
    // Keeps a reference to the caller's counter and the bare pointer to the text, so both must
    // outlive the object.
    RecordingFollowUp(const char* question, int& acted) : question_(question), acted_(acted) {}
    // The empty first text adds nothing to the box: when this question comes second, its box holds
    // the question alone.
    FollowUpOffer Consider(const EndFacts&) const override { return {"", question_, "次の確認"}; }
    void Act(const EndFacts&) override { ++acted_; }

private:
    const char* question_;
    int& acted_;
};

// The flow on its own: the address's sources, a resumed file, and a second
// question after the address one, asked only after a No.
TEST_F(SiteAddressTest, FollowUpsInOrder) {
    const auto next = [](const std::string& text) {
        return MessageRequest{WrapLongRuns(text), "次の確認", MsgButtons::YesNo, MsgIcon::Question,
                              MsgAnswer::No};
    };
    struct Case {
        const char* name;
        SiteBaseSource source;
        std::string origin;
        // Needs the sentence on the new file just as written records do: the resumed case uses
        // SiteLost(false), with no records, and still expects it.
        bool resumed;
        std::vector<MsgAnswer> answers;
        std::vector<MessageRequest> shown;
        int dialogs;
        int next_acted;
    };
    const std::string reason = DescribeSiteLost(*SiteLost(false).site_lost);
    const std::string settings_origin = settings_ + msg::kSiteBaseFromSettingsSuffix;
    // The reason is shown once, in the first box. If the address question took it, the next box
    // has only its own question; if the address cannot be changed, the reason and the address's
    // source lead the next question instead.
    const Case cases[] = {
        {"built in: no address question, its source under the reason",
         SiteBaseSource::kBuiltIn,
         msg::kSiteBaseBuiltIn,
         false,
         {MsgAnswer::Yes},
         {next(reason + "\n" + msg::kSiteBaseInUse + kOldAddress + "（" + msg::kSiteBaseBuiltIn +
               "）\nプロキシを設定しますか？")},
         0,
         1},
        {"a resumed file needs a new one for another address; No, then the next",
         SiteBaseSource::kSettings,
         settings_origin,
         true,
         {MsgAnswer::No, MsgAnswer::Yes},
         {ChangeQuestion(reason + "\n" + msg::kSiteBaseChangeNeedsNewFile + "\n" +
                         msg::kSiteBaseChangeQuestion),
          next("プロキシを設定しますか？")},
         0,
         1},
        {"Yes to the address: nothing more is asked",
         SiteBaseSource::kSettings,
         settings_origin,
         false,
         {MsgAnswer::Yes},
         {ChangeQuestion(reason + "\n" + msg::kSiteBaseChangeQuestion)},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSettings(kOldAddress);
        desktop_ = ScriptedDesktop();
        for (MsgAnswer answer : c.answers) {
            desktop_.answers.push_back({answer, {}});
        }
        // Declared before follow_ups, which holds a reference to it, and new in each case so that
        // the counts do not add up.
        int next_acted = 0;
        std::vector<std::unique_ptr<FollowUp>> follow_ups = WindowFollowUps(desktop_, nullptr);
        // Put last because the questions come in the list's order: the address question must be
        // answered with No before this one is reached.
        follow_ups.push_back(
            std::make_unique<RecordingFollowUp>("プロキシを設定しますか？", next_acted));
        const SiteAddress site{kOldAddress, c.source, c.origin};
        ShowErrorEnd(desktop_, nullptr, reason, {SiteLost(false), site, c.resumed}, follow_ups,
                     [] { return true; });
        EXPECT_EQ(desktop_.Messages(), c.shown);
        EXPECT_EQ(desktop_.Count(Kind::TextDialog), c.dialogs);
        EXPECT_EQ(next_acted, c.next_acted);
    }
}

// A close confirmed while the question was open ends the program: Yes then
// opens no dialog.
TEST_F(SiteAddressTest, NothingAfterTheProgramEnds) {
    WriteSettings(kOldAddress);
    const SiteAddress site{kOldAddress, SiteBaseSource::kSettings, ""};
    desktop_.answers.push_back({MsgAnswer::Yes, {}});
    // Queued though it must not be used: if the dialog did open, it would have an address to take,
    // and the count of dialogs and the line in kst.ini could show it.
    desktop_.texts.push_back(TextAnswer(kNewAddress));
    // The last argument tells whether the program still runs. Here it answers false, so the
    // question itself is shown, but its Yes is not acted on.
    ShowErrorEnd(desktop_, nullptr, "reason", {SiteLost(false), site, false},
                 WindowFollowUps(desktop_, nullptr), [] { return false; });
    EXPECT_EQ(desktop_.Count(Kind::Message), 1);
    EXPECT_EQ(desktop_.Count(Kind::TextDialog), 0);
    EXPECT_EQ(SiteBaseLine(settings_), std::string("SiteBase=") + kOldAddress);
}

}  // namespace
}  // namespace palvenor::ui::test
