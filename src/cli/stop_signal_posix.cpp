#include "cli/stop_signal.h"

#include <atomic>
#include <csignal>

namespace palvenor::cli {

namespace {

// The handler may only touch a lock-free atomic to stay async-signal-safe.
std::atomic<bool> g_stop_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
    g_stop_signalled.store(true, std::memory_order_relaxed);
}

void Install(int signal_number) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: the first signal asks politely; a second one, for a user
    // who cannot wait for a slow page, takes the default action.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallStopHandlers() {
    Install(SIGINT);
    Install(SIGTERM);
}

bool StopSignalled() {
    return g_stop_signalled.load(std::memory_order_relaxed);
}

// Nothing waits for the run here: a signal's handler returns at once.
void RunEnded() {}

}  // namespace palvenor::cli
