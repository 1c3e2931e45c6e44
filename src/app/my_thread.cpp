#include "app/my_thread.h"

#include "app/frm_main.h"

namespace palvenor::app {

TMyThread::TMyThread(TFrmMain* window, RunConfig config)
    : FWindow(window), FConfig(std::move(config)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TMyThread::~TMyThread() {
    if (!FRunReturned.load(std::memory_order_acquire)) {
        wait();
    }
}

void TMyThread::run() {
    Execute(FConfig, *this);
    FRunReturned.store(true, std::memory_order_release);
}

bool TMyThread::StopRequested() {
    return isInterruptionRequested();
}

template <typename Call>
void TMyThread::OnWindow(Call call) {
    TFrmMain* window = FWindow;
    QMetaObject::invokeMethod(
        window, [window, call] { call(*window); }, Qt::BlockingQueuedConnection);
}

// The counters are read here, while the engine waits for the call: they are
// the values it has just set.
void TMyThread::SyncInitProgress(const RunCounters& counters) {
    const int total = counters.AreaTotal.load();
    OnWindow([total](TFrmMain& w) { w.SyncInitProgress(total); });
}

void TMyThread::SyncStepArea(const RunCounters&) {
    OnWindow([](TFrmMain& w) { w.SyncStepArea(); });
}

void TMyThread::SyncShowCount(const RunCounters& counters) {
    const int area = counters.CurrentArea.load();
    const int done = counters.HitDone.load();
    const int total = counters.HitTotal.load();
    OnWindow([=](TFrmMain& w) { w.SyncShowCount(area, done, total); });
}

// The outcome travels as a copy: the window learns that the run has ended
// from this call alone.
void TMyThread::SyncFinish(const RunOutcome& outcome) {
    OnWindow([outcome](TFrmMain& w) { w.SyncFinish(outcome); });
}

}  // namespace palvenor::app
