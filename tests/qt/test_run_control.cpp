// Cancel, closing during a run and the end of a run, end to end: the real
// window and worker against the stand-in site, with a scripted user.
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <numeric>

#include "core/base/messages.h"
#include "core/config/areas.h"
#include "file_size_limit.h"
#include "qt/qt_text.h"
#include "run_fixture.h"
#include "ui/window_texts.h"

using namespace palvenor;
using namespace palvenor::qt;
using namespace palvenor::qt::test;
using namespace palvenor::ui;
using namespace palvenor::ui::test;
using Kind = DesktopCall::Kind;

namespace {

QString Tx(const char* utf8) {
    return Text(utf8);
}

}  // namespace

class RunControlTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runWithRecords_data();
    void runWithRecords();
    void openAnsweredYesButFileGone();
    void runWithoutRecords();
    void runWithPagesNotFetched();
    void runWithFailedWrites();
    void cancelAnsweredYes();
    void cancelAnsweredNo();
    void cancelWhileAPageHangs();
    void secondCancelWhileStopping();
    void handOverWhileCancelQuestionOpen();
    void closeDuringRun_data();
    void closeDuringRun();
    void twoRunsInARow();

private:
    std::unique_ptr<RunFixture> fx_;
};

void RunControlTest::init() {
    fx_ = std::make_unique<RunFixture>();
}

void RunControlTest::cleanup() {
    const int unscripted = fx_->Desktop().unscripted;
    fx_.reset();
    QCOMPARE(unscripted, 0);
}

void RunControlTest::runWithRecords_data() {
    QTest::addColumn<bool>("openIt");
    QTest::newRow("open: Yes") << true;
    QTest::newRow("open: No") << false;
}

void RunControlTest::runWithRecords() {
    QFETCH(bool, openIt);
    ScriptedDesktop& desktop = fx_->Desktop();
    desktop.taskbar_ready = true;
    const std::vector<int> areas = {3, 0};  // run in list order whatever the ticking order
    int checks_at_question = 0;
    const QString records = QStringLiteral("%1 件").arg(RunFixture::Entries(areas));
    desktop.answers.push_back({openIt ? MsgAnswer::Yes : MsgAnswer::No, [&] {
                                   // The window has told the end before the question.
                                   MainWindow& w = fx_->Window();
                                   fx_->VerifyEnd(QStringLiteral("完了"), records);
                                   QCOMPARE(w.progress_bar->maximum(), 2000);
                                   QCOMPARE(w.progress_bar->value(), 2000);
                                   ++checks_at_question;
                               }});
    MainWindow& w = fx_->StartRun(areas, "out");
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(checks_at_question, 1);
    fx_->VerifyEnd(QStringLiteral("完了"), records);

    const QString csv = fx_->FilePath("out.csv");
    QCOMPARE(w.OutputPath(), csv);
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Normal);
    QCOMPARE(RunFixture::CsvLines(csv), 1 + RunFixture::Entries(areas));

    QCOMPARE(desktop.calls.front().kind, Kind::SaveDialog);
    QCOMPARE(desktop.calls.front().save,
             (SaveRequest{msg::kSaveDialogTitle,
                          {FileForm::kShiftJisCsv, FileForm::kUtf8Csv, FileForm::kXlsx},
                          FileForm::kShiftJisCsv,
                          "弁理士一覧.csv",
                          "",
                          {},
                          fx_->Site().BaseUrl()}));

    // The cursor and the launcher's progress are back, beep and flashing come
    // before the question, No is its default.
    const std::vector<Kind> kinds = desktop.Kinds();
    const std::vector<Kind> expected_end = {Kind::RestoreCursor, Kind::TaskbarState, Kind::Beep,
                                            Kind::Alert, Kind::Message};
    QVERIFY(std::search(kinds.begin(), kinds.end(), expected_end.begin(), expected_end.end()) !=
            kinds.end());
    QCOMPARE(desktop.Messages(),
             (std::vector<MessageRequest>{{msg::kDoneQuestion, msg::kDoneCaption, MsgButtons::YesNo,
                                           MsgIcon::Question, MsgAnswer::No}}));

    QCOMPARE(desktop.Count(Kind::OpenFile), openIt ? 1 : 0);
    if (openIt) {
        auto open = std::find_if(desktop.calls.begin(), desktop.calls.end(),
                                 [](const DesktopCall& c) { return c.kind == Kind::OpenFile; });
        QCOMPARE(open->path, QFile::encodeName(csv).toStdString());
    }

    // The launcher button: from the first area's start to full, never back,
    // then no progress, once, before the question.
    std::vector<std::int64_t> steps;
    std::vector<TaskbarState> states;
    for (const DesktopCall& call : desktop.calls) {
        if (call.kind == Kind::TaskbarValue) {
            QCOMPARE(call.total, std::int64_t(2000));
            QVERIFY(states.empty());
            steps.push_back(call.done);
        } else if (call.kind == Kind::TaskbarState) {
            states.push_back(call.state);
        }
    }
    QCOMPARE(states, std::vector<TaskbarState>{TaskbarState::None});
    QVERIFY(steps.size() > 3);
    QCOMPARE(steps.front(), std::int64_t(0));
    QVERIFY(std::is_sorted(steps.begin(), steps.end()));
    QVERIFY(std::find(steps.begin(), steps.end(), 1000) != steps.end());
    QCOMPARE(steps.back(), std::int64_t(2000));

    // Areas were fetched in list order.
    std::vector<std::string> lists;
    for (const standin::RequestRecord& request : fx_->Site().Requests()) {
        if (request.target.find("search1.php") != std::string::npos) {
            lists.push_back(request.target);
        }
    }
    QCOMPARE(lists.size(), size_t(2));
    QCOMPARE(lists[0], standin::ResultListTarget(0));
    QCOMPARE(lists[1], standin::ResultListTarget(3));
}

void RunControlTest::openAnsweredYesButFileGone() {
    fx_->Desktop().answers.push_back(
        {MsgAnswer::Yes, [this] { QVERIFY(QFile::remove(fx_->Window().OutputPath())); }});
    fx_->StartRun({0});
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[1], (MessageRequest{msg::kFileNotFound, "Error", MsgButtons::Ok,
                                       MsgIcon::Information, MsgAnswer::Ok}));
    QCOMPARE(fx_->Desktop().Count(Kind::OpenFile), 0);
}

void RunControlTest::runWithoutRecords() {
    const std::vector<int> empty = RunFixture::EmptyAreas();
    QVERIFY(empty.size() >= 2);
    int checks = 0;
    fx_->Desktop().on_box = [&](const MessageRequest&) {
        // The end on the lines already; the bar has counted every area.
        MainWindow& w = fx_->Window();
        fx_->VerifyEnd(QStringLiteral("該当なし"), QStringLiteral("0 件"));
        QCOMPARE(w.progress_bar->value(), 2000);
        QCOMPARE(w.progress_bar->maximum(), 2000);
        ++checks;
    };
    MainWindow& w = fx_->StartRun({empty[0], empty[1]});
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(checks, 1);
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::NothingFound);
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    QCOMPARE(shown[0], (MessageRequest{msg::kNothingFound, "検索終了", MsgButtons::Ok,
                                       MsgIcon::Information, MsgAnswer::Ok}));
    QCOMPARE(fx_->Desktop().Count(Kind::Beep), 0);
    QCOMPARE(RunFixture::CsvLines(w.OutputPath()), 1);
    fx_->VerifyEnd(QStringLiteral("該当なし"), QStringLiteral("0 件"));
}

// Pages the site would not give are counted on a line of their own in the
// end-of-run message, instead of the run passing for a complete one; their
// records, without values, are told as most of the file.
void RunControlTest::runWithPagesNotFetched() {
    fx_->Site().SetFault({.mode = standin::FaultMode::Status, .match = "search2", .status = 404});
    fx_->Desktop().answers.push_back({MsgAnswer::No, {}});
    fx_->StartRun({0});
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    const int entries = RunFixture::Entries({0});
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    // Each warning on two lines: as one run without a space it would be wider
    // than a box keeps whole.
    const QString empty = QStringLiteral(
        "%1 件のレコードのうち %1 件で「%2」が空です。\n"
        "サイトのページの形式が変わった可能性があります。\n");
    QCOMPARE(QString::fromStdString(shown[0].text),
             QStringLiteral("情報の取得が完了しました。\n%1 ページを取得できませんでした。\n")
                     .arg(entries) +
                 empty.arg(entries).arg(QStringLiteral("登録番号")) +
                 empty.arg(entries).arg(QStringLiteral("弁理士名")) +
                 QStringLiteral("保存したファイルを開きますか？"));
    QCOMPARE(shown[0].default_button, MsgAnswer::No);
    // Not a plain 完了: the file has holes.
    fx_->VerifyEnd(QStringLiteral("完了・%1 ページ失敗").arg(entries),
                   QStringLiteral("%1 件").arg(entries));
}

// A file that could not be written whole is reported as incomplete, never as
// a completed run, with what to mend and how to go on: the run stops at the
// first failed write and keeps its journal. The writes fail for real: the
// process may not grow a file past a few kilobytes, more than any page of
// the run and less than its CSV.
void RunControlTest::runWithFailedWrites() {
    constexpr rlim_t kFileLimit = 16 * 1024;
    {
        const palvenor::test::FileSizeLimit limit(kFileLimit);
        std::vector<int> all(kAreaCount);
        std::iota(all.begin(), all.end(), 0);
        fx_->StartRun(all);
        QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    }
    QVERIFY(QFileInfo(fx_->FilePath("out.csv")).size() <= qint64(kFileLimit));
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));
    // How many writes failed depends on the file's buffering; at least one did.
    const QStringList around = Tx(msg::kFailedWritesFormat).split(QStringLiteral("%d"));
    QCOMPARE(around.size(), 2);
    // Every page fitted under the limit: no line about pages not fetched.
    const QRegularExpression failed_writes(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(around[0]) + QStringLiteral("[1-9][0-9]*") +
        QRegularExpression::escape(around[1])));
    const QStringList lines = QString::fromStdString(shown[0].text).split(QLatin1Char('\n'));
    // The advice how to go on is too wide to stay on one line: it breaks
    // after its comma.
    QCOMPARE(lines.size(), 5);
    QVERIFY2(failed_writes.match(lines[0]).hasMatch(), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(fx_->FilePath("out.csv")), qPrintable(lines[1]));
    QCOMPARE(lines[2], Tx(msg::kMakeWritableToGoOn));
    QVERIFY2(lines[3].endsWith(QStringLiteral("、")), qPrintable(lines[3]));
    QCOMPARE(lines[3] + lines[4], Tx(msg::kResumeInWindow));
    QCOMPARE(shown[0].caption, std::string(msg::kErrorCaption));
    QCOMPARE(shown[0].buttons, MsgButtons::Ok);
    QCOMPARE(fx_->Desktop().Count(Kind::Beep), 0);
    fx_->VerifyEnd(QStringLiteral("エラー"), QStringLiteral("書き込み失敗・再開可"));
}

void RunControlTest::cancelAnsweredYes() {
    MainWindow& w = fx_->StartHeldRun({0, 1, 3, 5, 6});
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, {}});
    w.cancel_button->click();
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Stopped);
    fx_->VerifyRunningState();  // until the worker hands over
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    const int records = RunFixture::CsvLines(w.OutputPath()) - 1;
    fx_->VerifyEnd(QStringLiteral("中断"),
                   QStringLiteral("%1 件").arg(records) + fx_->ResumableMark(w.OutputPath()));
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Stopped);

    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(1));  // the question, and nothing at the end
    QCOMPARE(shown[0], (MessageRequest{msg::kCancelQuestion, msg::kCancelCaption, MsgButtons::YesNo,
                                       MsgIcon::Question, MsgAnswer::Yes}));
    // Stopped in the first area: no later area was begun; the file is closed
    // with what was written.
    QCOMPARE(fx_->ListRequests(), 1);
    QVERIFY(RunFixture::CsvLines(w.OutputPath()) >= 1);
    QVERIFY(RunFixture::CsvLines(w.OutputPath()) < 1 + RunFixture::Entries({0}));
}

void RunControlTest::cancelAnsweredNo() {
    const std::vector<int> areas = {0, 1};
    MainWindow& w = fx_->StartHeldRun(areas);
    fx_->Desktop().answers.push_back({MsgAnswer::No, {}});
    w.cancel_button->click();
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Normal);
    QVERIFY(w.Model().Running());
    fx_->VerifyRunningState();
    // The run goes on to its normal end.
    fx_->Desktop().answers.push_back({MsgAnswer::No, {}});
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(fx_->Desktop().Messages().back().text, std::string(msg::kDoneQuestion));
    QCOMPARE(RunFixture::CsvLines(w.OutputPath()), 1 + RunFixture::Entries(areas));
}

// Cancel does not wait for the site: with a stall limit of a minute, a run
// held in a page that never answers is back to idle within 2 s of Yes.
void RunControlTest::cancelWhileAPageHangs() {
    qputenv("PALVENOR_STALL_TIMEOUT", "60");
    MainWindow& w = fx_->StartHeldRun({0, 1});
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, {}});
    QElapsedTimer since_yes;
    since_yes.start();
    w.cancel_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QVERIFY2(since_yes.elapsed() < 2000, qPrintable(QString::number(since_yes.elapsed())));
    fx_->VerifyEnd(QStringLiteral("中断"),
                   QStringLiteral("0 件") + fx_->ResumableMark(w.OutputPath()));
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Stopped);
    QCOMPARE(fx_->Desktop().Messages().size(), size_t(1));  // the question only
    // The held page left no record: only the header is in the file.
    QCOMPARE(RunFixture::CsvLines(w.OutputPath()), 1);
}

void RunControlTest::secondCancelWhileStopping() {
    MainWindow& w = fx_->StartHeldRun({0, 1});
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, {}});
    w.cancel_button->click();
    QVERIFY(w.Model().Running());  // still inside the held download
    w.cancel_button->click();
    QCOMPARE(fx_->Desktop().Messages().size(), size_t(1));
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Stopped);
    fx_->VerifyRunningState();
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(fx_->Desktop().Messages().size(), size_t(1));
    fx_->VerifyEnd(QStringLiteral("中断"),
                   QStringLiteral("0 件") + fx_->ResumableMark(w.OutputPath()));
}

// The worker hands over while the Cancel question is open: the question is
// taken away and the end of the run shown after it.
void RunControlTest::handOverWhileCancelQuestionOpen() {
    ScriptedDesktop& desktop = fx_->Desktop();
    desktop.answers.push_back({MsgAnswer::Yes, [&desktop] {
                                   // The box's own event loop serves the hand-over.
                                   QTRY_COMPARE_WITH_TIMEOUT(desktop.Count(Kind::Dismiss), 1,
                                                             kRunTimeoutMs);
                               }});
    desktop.answers.push_back({MsgAnswer::No, {}});  // the completion question
    MainWindow& w = fx_->StartRun({0});
    w.cancel_button->click();  // at once: the run has not got far without this thread
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Normal);
    fx_->VerifyEnd(QStringLiteral("完了"), QStringLiteral("%1 件").arg(RunFixture::Entries({0})));
    const std::vector<MessageRequest> shown = desktop.Messages();
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[0].text, std::string(msg::kCancelQuestion));
    QCOMPARE(shown[1].text, std::string(msg::kDoneQuestion));
    QCOMPARE(RunFixture::CsvLines(w.OutputPath()), 1 + RunFixture::Entries({0}));
}

void RunControlTest::closeDuringRun_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void RunControlTest::closeDuringRun() {
    QFETCH(bool, confirm);
    MainWindow& w = fx_->StartHeldRun({0, 1, 52});
    QSignalSpy end(&w, &MainWindow::EndProgram);
    fx_->Desktop().answers.push_back({confirm ? MsgAnswer::Yes : MsgAnswer::No, {}});
    QVERIFY(!w.close());
    const std::vector<MessageRequest> asked = fx_->Desktop().Messages();
    QCOMPARE(asked.size(), size_t(1));
    QCOMPARE(asked[0].text, std::string(msg::kCloseQuestion));
    QCOMPARE(asked[0].caption, std::string(msg::kCloseCaption));
    QCOMPARE(asked[0].buttons, MsgButtons::YesNo);
    QCOMPARE(asked[0].icon, MsgIcon::Question);
    QVERIFY(!QFile::exists(fx_->SettingsPath()));
    if (!confirm) {
        QCOMPARE(w.Model().CurrentStatus(), RunStatus::Normal);
        QVERIFY(w.Model().Running());
        fx_->VerifyRunningState();
        fx_->Desktop().answers.push_back({MsgAnswer::Yes, {}});  // end it: Cancel
        w.cancel_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
        QCOMPARE(end.count(), 0);
        return;
    }
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Closing);
    fx_->VerifyRunningState();
    QTRY_COMPARE_WITH_TIMEOUT(end.count(), 1, kRunTimeoutMs);
    // Ended through FinishRun: settings saved, no completion message, no idle state.
    QCOMPARE(fx_->Desktop().Messages().size(), size_t(1));
    QVERIFY(!w.cancel_button->isEnabled());
    QVERIFY(!w.start_button->isEnabled());
    const QByteArray settings = RunFixture::ReadFile(fx_->SettingsPath());
    QVERIFY2(settings.contains("Area=11" + QByteArray(50, '0') + "1"), settings.constData());
    QTRY_VERIFY_WITH_TIMEOUT(!w.WorkerAlive(), kRunTimeoutMs);
    QCOMPARE(fx_->Desktop().Count(Kind::BusyCursor), fx_->Desktop().Count(Kind::RestoreCursor));
}

void RunControlTest::twoRunsInARow() {
    const std::vector<int> empty = RunFixture::EmptyAreas();
    MainWindow& w = fx_->StartHeldRun({0, 1});
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, {}});
    w.cancel_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Stopped);

    // The second run starts afresh.
    fx_->Site().ClearFaults();
    fx_->Desktop().answers.push_back({MsgAnswer::No, {}});
    fx_->PressStart(fx_->FilePath("second.csv"));
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Normal);
    QVERIFY(w.progress_bar->isVisible());
    QCOMPARE(w.count_label->text(), Tx(msg::kFetching));
    QCOMPARE(w.area_label->text(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(w.Model().CurrentStatus(), RunStatus::Normal);
    QCOMPARE(RunFixture::CsvLines(fx_->FilePath("second.csv")), 1 + RunFixture::Entries({0, 1}));
    QCOMPARE(fx_->Desktop().Messages().back().text, std::string(msg::kDoneQuestion));
    fx_->VerifyEnd(QStringLiteral("完了"),
                   QStringLiteral("%1 件").arg(RunFixture::Entries({0, 1})));
}

QTEST_MAIN(RunControlTest)
#include "test_run_control.moc"
