// How responsive the window stays while a run floods it with progress
// callbacks (no pause between pages, so one blocking hand-over per entry):
// the longest stall of a 1 ms timer, the latency of events posted from
// another thread, and how many callbacks the window serves per second.
//   bench_event_loop [SITE_BASE]   without an address: an in-process full-scale
//                                  stand-in site on the loopback
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaEnum>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qt/app_main.h"
#include "qt/main_window.h"
#include "standin/standin_site.h"

namespace {

using palvenor::qt::MainWindow;
using palvenor::ui::Desktop;
using palvenor::ui::MessageRequest;
using palvenor::ui::MsgAnswer;
using palvenor::ui::MsgButtons;
using palvenor::ui::SaveRequest;
using palvenor::ui::TaskbarState;
using palvenor::ui::WindowHandle;

constexpr qint64 kNsPerMs = 1000000;
constexpr int kTickMs = 1;
constexpr int kPostEveryMs = 3;
constexpr int kIdleCheckMs = 10;
constexpr int kRunBoundMs = 120000;

// The user who saves to a temporary file and says "No" to every question, so
// that no run ends in a box waiting for an answer.
class BenchDesktop : public Desktop {
public:
    explicit BenchDesktop(const QString& save_path) : save_path_(save_path.toStdString()) {}

    int messages = 0;

    MsgAnswer ShowMessage(WindowHandle, const MessageRequest& request) override {
        ++messages;
        return request.buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    void DismissMessage() override {}
    std::optional<palvenor::ui::SaveChoice> AskSavePath(WindowHandle,
                                                        const SaveRequest& request) override {
        return palvenor::ui::SaveChoice{save_path_, request.form};
    }
    std::optional<std::string> AskText(WindowHandle, const palvenor::ui::TextRequest&) override {
        return std::nullopt;
    }
    void Beep() override {}
    void Alert(WindowHandle) override {}
    bool OpenFile(const std::string&) override { return true; }
    void SetBusyCursor() override {}
    void RestoreCursor() override {}
    // Ready, so the per-area launcher progress runs as on a desktop that has it.
    bool TaskbarReady() override { return true; }
    void SetTaskbarProgressState(TaskbarState) override {}
    void SetTaskbarProgressValue(std::int64_t, std::int64_t) override {}

private:
    std::string save_path_;
};

// While a window is watched: times every event the main thread dispatches
// from its loop (nested ones count in their outer event) and counts the
// worker's hand-overs to the window, which arrive as meta-call events
// addressed to it.
class TimedApplication : public palvenor::qt::PalvenorApplication {
public:
    TimedApplication(int& argc, char** argv) : PalvenorApplication(argc, argv) { clock_.start(); }

    void Watch(const QObject* window) { window_ = window; }

    bool notify(QObject* receiver, QEvent* event) override {
        const bool outer = depth_++ == 0;
        const bool callback = receiver == window_ && event->type() == QEvent::MetaCall;
        // Both the event and its receiver may be gone once it is delivered.
        const QEvent::Type type = event->type();
        const char* receiver_class = receiver->metaObject()->className();
        const qint64 start = clock_.nsecsElapsed();
        const bool result = PalvenorApplication::notify(receiver, event);
        const qint64 ns = clock_.nsecsElapsed() - start;
        --depth_;
        if (callback) {
            ++callbacks;
            longest_callback_ns = std::max(longest_callback_ns, ns);
        }
        if (outer && window_ != nullptr && ns > longest_event_ns) {
            longest_event_ns = ns;
            longest_event = EventName(type) + QLatin1String(" to ") + QLatin1String(receiver_class);
        }
        return result;
    }

    int callbacks = 0;
    qint64 longest_callback_ns = 0;
    qint64 longest_event_ns = 0;
    QString longest_event;  // its type and the class of its receiver

private:
    static QString EventName(QEvent::Type type) {
        const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
        return name != nullptr ? QLatin1String(name) : QString::number(int(type));
    }

    const QObject* window_ = nullptr;
    int depth_ = 0;
    QElapsedTimer clock_;
};

// The two probes of the main thread: a 1 ms timer whose late ticks show how
// long the loop was held, and events posted from a thread of their own, as
// input from the window system would arrive, timed from post to execution.
class LoopProbes : public QObject {
public:
    LoopProbes() {
        clock_.start();
        ticker_.setTimerType(Qt::PreciseTimer);
        ticker_.setInterval(kTickMs);
        connect(&ticker_, &QTimer::timeout, this, &LoopProbes::Tick);
    }
    ~LoopProbes() override { Stop(); }

    void Start() {
        last_tick_ns_ = clock_.nsecsElapsed();
        ticker_.start();
        poster_ = std::thread([this] { PostUntilStopped(); });
    }

    void Stop() {
        ticker_.stop();
        stop_ = true;
        if (poster_.joinable()) {
            poster_.join();
        }
    }

    double LongestBlockMs() const { return double(longest_block_ns_) / kNsPerMs; }

    // The latency at the given fraction (0..1) of the sorted samples.
    double LatencyMs(double fraction) const {
        if (latencies_ns_.empty()) {
            return 0;
        }
        std::vector<qint64> sorted = latencies_ns_;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<size_t>(fraction * double(sorted.size() - 1) + 0.5);
        return double(sorted[at]) / kNsPerMs;
    }
    size_t Samples() const { return latencies_ns_.size(); }

private:
    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        longest_block_ns_ = std::max(longest_block_ns_, now - last_tick_ns_ - kTickMs * kNsPerMs);
        last_tick_ns_ = now;
    }

    // Bounded by the run's bound as well as by Stop.
    void PostUntilStopped() {
        while (!stop_ && clock_.elapsed() < 2 * kRunBoundMs) {
            const qint64 posted = clock_.nsecsElapsed();
            QMetaObject::invokeMethod(
                this,
                [this, posted] {
                    if (!stop_) {
                        latencies_ns_.push_back(clock_.nsecsElapsed() - posted);
                    }
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(kPostEveryMs));
        }
    }

    QElapsedTimer clock_;
    QTimer ticker_;
    qint64 last_tick_ns_ = 0;
    qint64 longest_block_ns_ = 0;
    std::vector<qint64> latencies_ns_;  // main thread only
    std::atomic<bool> stop_{false};
    std::thread poster_;
};

struct RunResult {
    bool started = false;
    bool ended = false;
    double seconds = 0;
};

// Presses Start with every area ticked and serves the loop until the window
// is idle again or the bound has passed.
RunResult RunWithProbes(MainWindow& window, LoopProbes& probes, TimedApplication& app) {
    window.select_all_box->setChecked(true);
    RunResult result;
    QElapsedTimer clock;
    clock.start();
    window.start_button->click();
    result.started = !window.start_button->isEnabled();
    if (!result.started) {
        return result;
    }
    app.Watch(&window);
    probes.Start();
    // A loop of its own: the application's quit would ask to close the window,
    // which a running window refuses.
    QEventLoop loop;
    QTimer idle_check;
    QObject::connect(&idle_check, &QTimer::timeout, [&] {
        result.ended = window.start_button->isEnabled();
        if (result.ended || clock.elapsed() > kRunBoundMs) {
            loop.quit();
        }
    });
    idle_check.start(kIdleCheckMs);
    loop.exec();
    probes.Stop();
    app.Watch(nullptr);
    result.seconds = double(clock.nsecsElapsed()) / (1000.0 * kNsPerMs);
    return result;
}

// Data lines of the CSV the run wrote (the first line is the header).
long RecordsIn(const QString& path) {
    std::ifstream file(path.toStdString());
    long lines = 0;
    for (std::string line; std::getline(file, line);) {
        ++lines;
    }
    return std::max(0L, lines - 1);
}

void Report(const RunResult& run, const LoopProbes& probes, const TimedApplication& app,
            long records) {
    const int updates = app.callbacks;
    std::printf(
        "window event loop during a run: longest block %.1f ms (target <= 50 ms); "
        "queue latency p99 %.1f ms; %d progress updates in %.1f s (%.0f per s)\n",
        probes.LongestBlockMs(), probes.LatencyMs(0.99), updates, run.seconds,
        run.seconds > 0 ? updates / run.seconds : 0.0);
    std::printf(
        "  (queue latency p50 %.2f ms, max %.1f ms over %zu posts; longest callback %.1f ms; "
        "longest event %.1f ms, %s; %ld records)\n",
        probes.LatencyMs(0.5), probes.LatencyMs(1.0), probes.Samples(),
        double(app.longest_callback_ns) / kNsPerMs, double(app.longest_event_ns) / kNsPerMs,
        qPrintable(app.longest_event), records);
    if (!run.ended) {
        std::printf("  the run did not end within %d s; it was stopped\n", kRunBoundMs / 1000);
    }
}

void SetEnvironment(const QTemporaryDir& dir, const std::string& site_base) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("PALVENOR_PAGE_FILE", qPrintable(dir.filePath(QStringLiteral("tmp.dat"))), 1);
    setenv("PALVENOR_LOCK_FILE", qPrintable(dir.filePath(QStringLiteral("lock"))), 1);
    setenv("PALVENOR_SETTINGS_FILE", qPrintable(dir.filePath(QStringLiteral("kst.ini"))), 1);
    setenv("PALVENOR_STATE_FILE", qPrintable(dir.filePath(QStringLiteral("state.ini"))), 1);
    setenv("PALVENOR_JOURNAL_DIR", qPrintable(dir.filePath(QStringLiteral("journal"))), 1);
    setenv("PALVENOR_SITE_BASE", site_base.c_str(), 1);
    setenv("PALVENOR_DELAY_MS", "0", 1);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::unique_ptr<palvenor::standin::StandinSite> site;
    std::string site_base = argc > 1 ? argv[1] : "";
    if (site_base.empty()) {
        palvenor::standin::Options options;
        options.scale = palvenor::standin::Scale::Full;
        site = std::make_unique<palvenor::standin::StandinSite>(options);
        if (!site->Start(0)) {
            std::fprintf(stderr, "bench_event_loop: the stand-in site did not start\n");
            return 1;
        }
        site_base = site->BaseUrl();
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "bench_event_loop: no temporary folder\n");
        return 1;
    }
    SetEnvironment(dir, site_base);
    int qt_argc = 1;
    TimedApplication app(qt_argc, argv);
    BenchDesktop desktop(dir.filePath(QStringLiteral("out.csv")));
    LoopProbes probes;
    RunResult run;
    {
        MainWindow window(desktop);
        window.show();
        // The settings are loaded from the queue once the window is shown.
        QCoreApplication::processEvents();
        run = RunWithProbes(window, probes, app);
    }  // joins a worker still running
    if (!run.started) {
        std::fprintf(stderr, "bench_event_loop: the run did not start (%d boxes shown)\n",
                     desktop.messages);
        return 1;
    }
    Report(run, probes, app, RecordsIn(dir.filePath(QStringLiteral("out.csv"))));
    return 0;
}
