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

namespace palvenor::qt::test {

using Kind = DesktopCall::Kind;

RunFixture::RunFixture() : site_(std::make_unique<standin::StandinSite>()) {
    if (!site_->Start(0)) {
        qWarning("the stand-in site did not start");
    }
    // Read after Start(0), because the system picks the free port only then.
    qputenv("PALVENOR_SITE_BASE", QByteArray::fromStdString(site_->BaseUrl()));
    // No politeness pause, and a held page given up on within seconds.
    qputenv("PALVENOR_DELAY_MS", "0");
    qputenv("PALVENOR_STALL_TIMEOUT", "2");
}

RunFixture::~RunFixture() {
    site_->Stop();  // releases a held request, so the worker can end
    // Environment variables belong to the whole process, so they would otherwise reach tests that
    // run later.
    qunsetenv("PALVENOR_SITE_BASE");
    qunsetenv("PALVENOR_DELAY_MS");
    qunsetenv("PALVENOR_STALL_TIMEOUT");
}

// Replaces the site by one with another revision on the same port, so the address in
// PALVENOR_SITE_BASE stays good. Faults set and requests recorded so far go with the old object,
// and ListRequests() starts again from zero.
void RunFixture::ServeMonth(int revision) {
    const int port = site_->Port();
    site_->Stop();
    standin::Options options;
    options.revision = revision;
    site_ = std::make_unique<standin::StandinSite>(options);
    if (!site_->Start(port)) {
        qWarning("the stand-in site did not start again on port %d", port);
    }
}

void RunFixture::HoldFirstDetailPage() {
    standin::FaultRule rule;
    rule.mode = standin::FaultMode::Hang;
    rule.match = "search2.php";
    // Only the first matching request hangs; later detail pages are answered, so a run can go on
    // past it.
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
        // Waits with the event loop running, so that the window and the run it started keep
        // moving; a plain sleep would block them.
        QTest::qWait(10);
    }
    return false;
}

MainWindow& RunFixture::StartRun(const std::vector<int>& areas, const QString& name) {
    MainWindow& w = Open();
    Tick(areas);
    PressStart(FilePath(name));
    return w;
}

MainWindow& RunFixture::StartHeldRun(const std::vector<int>& areas) {
    // The fault is set before the start, as the first detail page could otherwise be answered
    // before it takes effect.
    HoldFirstDetailPage();
    MainWindow& w = StartRun(areas);
    if (!WaitUntilHeld(kRunTimeoutMs)) {
        qWarning("the run never reached its first detail page");
    }
    return w;
}

// A failed check returns from this method only, so a caller carries on with its next line.
void RunFixture::VerifyIdle() {
    MainWindow& w = Window();
    QVERIFY(w.start_button->isEnabled());
    QVERIFY(w.area_list->isEnabled());
    QVERIFY(w.select_all_box->isEnabled());
    QVERIFY(!w.cancel_button->isEnabled());
    // Where no run began, as the window came up.
    const bool ran = Desktop().Count(Kind::BusyCursor) > 0;
    QCOMPARE(w.progress_bar->isVisible(), ran);
    if (!ran) {
        QCOMPARE(w.progress_bar->value(), 0);
        QCOMPARE(w.count_label->text(), QString(2, QChar(0x3000)));
        QCOMPARE(w.area_label->text(), QString(2, QChar(0x3000)));
    }
    // Override cursors stack up in Qt, so each busy cursor needs its own restore or the pointer
    // stays busy after the run.
    QCOMPARE(Desktop().Count(Kind::BusyCursor), Desktop().Count(Kind::RestoreCursor));
    QVERIFY(!QFile::exists(PagePath()));
}

void RunFixture::VerifyEnd(const QString& outcome, const QString& count) {
    VerifyIdle();
    MainWindow& w = Window();
    QVERIFY(w.progress_bar->isVisible());
    QCOMPARE(w.area_label->text(), outcome);
    QCOMPARE(w.count_label->text(), count);
    // Each line as wide as its text, its right edge where the layout put it.
    for (QLabel* label : {w.area_label, w.count_label}) {
        QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        // QRect::right() is left + width - 1, so one is added to get the true edge. A label 100
        // wide must start at 219 to end at 319.
        QCOMPARE(label->geometry().right() + 1, 319);
    }
}

// Gives the ending an outcome text carries when the journal folder holds an unfinished run for
// this CSV file, and nothing otherwise. The path is turned into the file system's own bytes for
// the lookup.
QString RunFixture::ResumableMark(const QString& csv) const {
    const bool resumable =
        FindUnfinishedRun(DefaultJournalFolder(), QFile::encodeName(csv).toStdString()).ok();
    return resumable ? QStringLiteral("・再開可") : QString();
}

void RunFixture::VerifyRunningState() {
    MainWindow& w = Window();
    QVERIFY(!w.start_button->isEnabled());
    QVERIFY(!w.area_list->isEnabled());
    QVERIFY(!w.select_all_box->isEnabled());
    QVERIFY(w.cancel_button->isEnabled());
    QVERIFY(w.progress_bar->isVisible());
}

// Counts by script name: lists are asked for through search1.php, detail pages through
// search2.php.
int RunFixture::ListRequests() const {
    int lists = 0;
    for (const standin::RequestRecord& request : site_->Requests()) {
        lists += request.target.find("search1.php") != std::string::npos ? 1 : 0;
    }
    return lists;
}

// An area named twice is counted twice.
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

// A file that cannot be opened reads as empty, so a missing CSV file has zero lines in CsvLines().
QByteArray RunFixture::ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Counts line ends, the header's included: a header and three records give 4, and a last line cut
// off before its end is not counted.
int RunFixture::CsvLines(const QString& path) {
    return static_cast<int>(ReadFile(path).count("\r\n"));
}

}  // namespace palvenor::qt::test
