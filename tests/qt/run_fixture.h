// A window fixture with its own stand-in site, and the helpers the run tests
// share: holding a run in its first detail page, reading the CSV file.
#pragma once

#include <QByteArray>
#include <memory>
#include <vector>

#include "standin/standin_site.h"
#include "window_fixture.h"

namespace palvenor::qt::test {

inline constexpr int kRunTimeoutMs = 30000;

class RunFixture : public WindowFixture {
public:
    RunFixture();
    ~RunFixture();

    standin::StandinSite& Site() { return *site_; }
    // The site serves the directory `revision` months on, at the same address.
    void ServeMonth(int revision);

    // The first detail page answers nothing; the worker sits in that download
    // until the stall timeout (PALVENOR_STALL_TIMEOUT) gives up on it.
    void HoldFirstDetailPage();
    // True once the held request has arrived: the run is in progress.
    bool WaitUntilHeld(int timeout_ms);
    int ListRequests() const;

    // Opens the window, ticks the areas and presses Start for `name` in the
    // fixture's folder.
    MainWindow& StartRun(const std::vector<int>& areas, const QString& name = "out.csv");
    // Starts a run over `areas` held in its first detail page.
    MainWindow& StartHeldRun(const std::vector<int>& areas);
    // The controls idle: as the window comes up, after a start that did not
    // happen, or as a run leaves them (the bar then stays on view).
    void VerifyIdle();
    // As a run leaves the window: idle, and its end on the status lines.
    void VerifyEnd(const QString& outcome, const QString& count);
    // "・再開可" when the file's interrupted run can go on, else nothing:
    // what the count line adds after a stopped run.
    QString ResumableMark(const QString& csv) const;
    void VerifyRunningState();

    static int Entries(const std::vector<int>& areas);
    // Areas whose result lists are empty on the stand-in site.
    static std::vector<int> EmptyAreas();
    static QByteArray ReadFile(const QString& path);
    // Lines of a CSV file ended by CR LF.
    static int CsvLines(const QString& path);

private:
    std::unique_ptr<standin::StandinSite> site_;
};

}  // namespace palvenor::qt::test
