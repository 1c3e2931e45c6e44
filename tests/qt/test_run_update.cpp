// Start on last month's list with the site a month on: the window asks
// whether to update it, and the run it starts.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>
#include <set>

#include "run_fixture.h"
#include "standin/directory.h"
#include "ui/window_texts.h"

using namespace palvenor;
using namespace palvenor::qt;
using namespace palvenor::qt::test;
using namespace palvenor::ui;
using namespace palvenor::ui::test;

namespace {

// Every area the next month changes: a run of them sees each change.
std::vector<int> ChangedAreas() {
    std::set<int> areas;
    for (const standin::DirectoryChange& change :
         standin::DirectoryFor(standin::Scale::Small, 1).Changes()) {
        areas.insert(change.area);
    }
    return {areas.begin(), areas.end()};
}

// The summary the end of an update run over those areas gives: a move is a
// removal and an addition; changed values are not seen without a fetch.
std::string ExpectedSummary(const std::string& report) {
    int added = 0;
    int removed = 0;
    for (const standin::DirectoryChange& change :
         standin::DirectoryFor(standin::Scale::Small, 1).Changes()) {
        added +=
            change.kind == standin::ChangeKind::Added || change.kind == standin::ChangeKind::Moved;
        removed += change.kind == standin::ChangeKind::Removed ||
                   change.kind == standin::ChangeKind::Moved;
    }
    return "追加 " + std::to_string(added) + " 件、削除 " + std::to_string(removed) +
           " 件、変更 0 件、未確認 0 件（変更の一覧: " + report + "）";
}

int EntriesInMonth(const std::vector<int>& areas, int revision) {
    int entries = 0;
    for (int area : areas) {
        entries += standin::DirectoryFor(standin::Scale::Small, revision).AreaSize(area);
    }
    return entries;
}

}  // namespace

class RunUpdateTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateAnsweredYes();
    void cancelledUpdateStartedOver();

private:
    // Last month's list over the areas, made by the window at csv, which
    // stays open and idle.
    void MakeLastMonthsList(const std::vector<int>& areas, const QString& csv);

    std::unique_ptr<RunFixture> fx_;
};

void RunUpdateTest::init() {
    fx_ = std::make_unique<RunFixture>();
}

void RunUpdateTest::cleanup() {
    const int unscripted = fx_->Desktop().unscripted;
    fx_.reset();
    QCOMPARE(unscripted, 0);
}

void RunUpdateTest::MakeLastMonthsList(const std::vector<int>& areas, const QString& csv) {
    QVERIFY(QDir().mkpath(QFileInfo(csv).path()));
    fx_->Open();
    fx_->Tick(areas);
    fx_->Desktop().answers.push_back({MsgAnswer::No, nullptr});  // not opening the file
    fx_->PressStart(csv);
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
}

void RunUpdateTest::updateAnsweredYes() {
    const std::vector<int> areas = ChangedAreas();
    QVERIFY(!areas.empty());
    const QString csv = fx_->FilePath(QStringLiteral("保存 先/弁理士一覧.csv"));
    MakeLastMonthsList(areas, csv);
    QVERIFY(!QTest::currentTestFailed());
    MainWindow& w = fx_->Window();
    QCOMPARE(fx_->Desktop().Messages().size(), size_t(1));
    QCOMPARE(RunFixture::CsvLines(csv), RunFixture::Entries(areas) + 1);

    fx_->ServeMonth(1);
    fx_->Desktop().calls.clear();
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, nullptr});  // update
    fx_->Desktop().answers.push_back({MsgAnswer::No, nullptr});   // not opening the file
    fx_->PressStart(csv);
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);

    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[0], (MessageRequest{std::string(msg::kUpdateQuestion) + "\n" +
                                           msg::kUpdateYesMeans + "\n" + msg::kUpdateNoMeans,
                                       msg::kUpdateCaption, MsgButtons::YesNoCancel,
                                       MsgIcon::Question, MsgAnswer::Yes}));
    QCOMPARE(shown[1].caption, std::string(msg::kDoneCaption));
    // The save dialog's own overwrite question is left out for the file the
    // model asks about (QFileDialog's part: the desktop test).
    const SaveRequest& request = fx_->Desktop().calls.at(0).save;
    const std::string path = QFile::encodeName(csv).toStdString();
    QVERIFY(ModelAsksAbout(request, {path, request.form}));
    QCOMPARE(w.Model().StartedInputs().previous_path, std::optional<std::string>(path));
    QVERIFY(w.Model().StartedInputs().update);
    // The list of the month on, and the report beside it; the end says what
    // changed and where the report is.
    QCOMPARE(RunFixture::CsvLines(csv), EntriesInMonth(areas, 1) + 1);
    const QString report = fx_->FilePath(QStringLiteral("保存 先/弁理士一覧_変更.csv"));
    QVERIFY(QFile::exists(report));
    const std::string summary = ExpectedSummary(QFile::encodeName(report).toStdString());
    QVERIFY2(shown[1].text.find(summary) != std::string::npos, shown[1].text.c_str());
    fx_->VerifyEnd(QStringLiteral("完了"),
                   QString::number(RunFixture::CsvLines(csv) - 1) + QStringLiteral(" 件"));
}

// An update cancelled in a page that hangs leaves last month's list byte
// for byte; choosing the file again asks whether to go on, and No starts
// the update over from that list, ending as an update never interrupted.
void RunUpdateTest::cancelledUpdateStartedOver() {
    qputenv("PALVENOR_STALL_TIMEOUT", "60");
    const std::vector<int> areas = ChangedAreas();
    const QString csv = fx_->FilePath(QStringLiteral("保存 先/弁理士一覧.csv"));
    MakeLastMonthsList(areas, csv);
    QVERIFY(!QTest::currentTestFailed());
    MainWindow& w = fx_->Window();
    const QByteArray month0 = RunFixture::ReadFile(csv);

    fx_->ServeMonth(1);
    fx_->HoldFirstDetailPage();
    fx_->Desktop().calls.clear();
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, nullptr});  // update
    fx_->PressStart(csv);
    QVERIFY(fx_->WaitUntilHeld(kRunTimeoutMs));
    fx_->Desktop().answers.push_back({MsgAnswer::Yes, nullptr});  // Cancel: yes
    w.cancel_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    QCOMPARE(RunFixture::ReadFile(csv), month0);
    fx_->VerifyEnd(QStringLiteral("中断"), QStringLiteral("元のまま・再開可"));

    fx_->Desktop().calls.clear();
    fx_->Desktop().answers.push_back({MsgAnswer::No, nullptr});  // do not go on: start over
    fx_->Desktop().answers.push_back({MsgAnswer::No, nullptr});  // not opening the file
    fx_->PressStart(csv);
    QTRY_VERIFY_WITH_TIMEOUT(fx_->WaitIdle(0), kRunTimeoutMs);
    const std::vector<MessageRequest> shown = fx_->Desktop().Messages();
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown[0].caption, std::string(msg::kResumeCaption));
    QVERIFY2(shown[0].text.find(msg::kResumeNoUpdates) != std::string::npos, shown[0].text.c_str());
    QCOMPARE(shown[1].caption, std::string(msg::kDoneCaption));
    QVERIFY(w.Model().StartedInputs().update);
    QCOMPARE(RunFixture::CsvLines(csv), EntriesInMonth(areas, 1) + 1);
    QVERIFY(!QFile::exists(fx_->FilePath(QStringLiteral("保存 先/弁理士一覧_更新中.csv"))));
    const QString report = fx_->FilePath(QStringLiteral("保存 先/弁理士一覧_変更.csv"));
    const std::string summary = ExpectedSummary(QFile::encodeName(report).toStdString());
    QVERIFY2(shown[1].text.find(summary) != std::string::npos, shown[1].text.c_str());
}

QTEST_MAIN(RunUpdateTest)
#include "test_run_update.moc"
