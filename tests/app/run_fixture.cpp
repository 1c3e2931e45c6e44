#include "run_fixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "core/config/paths.h"
#include "core/journal/resume_point.h"

namespace palvenor::app::test {

using Kind = DesktopCall::Kind;

RunFixture::RunFixture() : site_(std::make_unique<standin::StandinSite>()) {
    if (!site_->Start(0)) {
        qWarning("the stand-in site did not start");
    }
    // These variables belong to the whole process, so the destructor removes them again; a later
    // test would otherwise inherit this site's address and timings.
    qputenv("PALVENOR_SITE_BASE", QByteArray::fromStdString(site_->BaseUrl()));
    // No politeness pause, and a held page given up on within seconds.
    qputenv("PALVENOR_DELAY_MS", "0");
    qputenv("PALVENOR_STALL_TIMEOUT", "2");
}

RunFixture::~RunFixture() {
    site_->Stop();  // releases a held request, so the worker can end
    qunsetenv("PALVENOR_SITE_BASE");
    qunsetenv("PALVENOR_DELAY_MS");
    qunsetenv("PALVENOR_STALL_TIMEOUT");
}

void RunFixture::HoldFirstDetailPage() {
    standin::FaultRule rule;
    rule.mode = standin::FaultMode::Hang;
    rule.match = "search2.php";
    // The limit of 1 aims the fault at the first matching request, not at the ones after it.
    rule.first_n = 1;
    site_->SetFault(rule);
}

bool RunFixture::WaitUntilHeld(int timeout_ms) {
    QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        for (const standin::RequestRecord& request : site_->Requests()) {
            if (request.faulted) {
                return true;
            }
        }
        // qWait keeps the event loop turning, so the window goes on working while the test polls
        // the site's records.
        QTest::qWait(10);
    }
    return false;
}

TFrmMain& RunFixture::StartRun(const std::vector<int>& areas, const QString& name) {
    TFrmMain& w = Open();
    Tick(areas);
    PressStart(FilePath(name));
    return w;
}

TFrmMain& RunFixture::StartHeldRun(const std::vector<int>& areas) {
    // The fault must be in place before Start is pressed, or the first detail page could be served
    // before the rule applies.
    HoldFirstDetailPage();
    TFrmMain& w = StartRun(areas);
    if (!WaitUntilHeld(kRunTimeoutMs)) {
        qWarning("the run never reached its first detail page");
    }
    return w;
}

void RunFixture::VerifyIdle() {
    TFrmMain& w = Window();
    QVERIFY(w.btnAction->isEnabled());
    QVERIFY(w.lstArea->isEnabled());
    QVERIFY(w.chkArea->isEnabled());
    QVERIFY(!w.btnCancel->isEnabled());
    // Where no run began, as the window came up.
    const bool ran = Desktop().Count(Kind::BusyCursor) > 0;
    QCOMPARE(w.prgBar->isVisible(), ran);
    if (!ran) {
        QCOMPARE(w.prgBar->value(), 0);
        QCOMPARE(w.lblStatus->text(), QString(2, QChar(0x3000)));
        QCOMPARE(w.lblStatus2->text(), QString(2, QChar(0x3000)));
    }
    // Equal counts mean that each busy cursor set so far has been matched by a restore.
    QCOMPARE(Desktop().Count(Kind::BusyCursor), Desktop().Count(Kind::RestoreCursor));
    QVERIFY(!QFile::exists(PagePath()));
}

void RunFixture::VerifyEnd(const QString& outcome, const QString& count) {
    VerifyIdle();
    TFrmMain& w = Window();
    QVERIFY(w.prgBar->isVisible());
    QCOMPARE(w.lblStatus2->text(), outcome);
    QCOMPARE(w.lblStatus->text(), count);
    // Each line as wide as its text, its right edge where the layout put it.
    for (QLabel* label : {w.lblStatus2, w.lblStatus}) {
        QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        // QRect::right() is left + width - 1, so adding 1 gives the edge just past the label.
        QCOMPARE(label->geometry().right() + 1, 319);
    }
}

QString RunFixture::ResumableMark(const QString& csv) const {
    const bool resumable =
        FindUnfinishedRun(DefaultJournalFolder(), QFile::encodeName(csv).toStdString()).ok();
    return resumable ? QStringLiteral("・再開可") : QString();
}

void RunFixture::VerifyRunningState() {
    TFrmMain& w = Window();
    QVERIFY(!w.btnAction->isEnabled());
    QVERIFY(!w.lstArea->isEnabled());
    QVERIFY(!w.chkArea->isEnabled());
    QVERIFY(w.btnCancel->isEnabled());
    QVERIFY(w.prgBar->isVisible());
}

int RunFixture::ListRequests() const {
    int lists = 0;
    for (const standin::RequestRecord& request : site_->Requests()) {
        lists += request.target.find("search1.php") != std::string::npos ? 1 : 0;
    }
    return lists;
}

int RunFixture::Entries(const std::vector<int>& areas) {
    int entries = 0;
    for (int area : areas) {
        entries += standin::DirectoryFor(standin::Scale::Small).AreaSize(area);
    }
    return entries;
}

std::vector<int> RunFixture::EmptyAreas() {
    std::vector<int> empty;
    for (int area = 0; area < kAreaCount; ++area) {
        if (standin::DirectoryFor(standin::Scale::Small).AreaSize(area) == 0) {
            empty.push_back(area);
        }
    }
    return empty;
}

QByteArray RunFixture::ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts line ends, so "a\r\nb\r\n" gives 2 and a last line without CRLF is left out. A file that
// cannot be opened reads as empty and gives 0.
int RunFixture::CsvLines(const QString& path) {
    return static_cast<int>(ReadFile(path).count("\r\n"));
}

}  // namespace palvenor::app::test
