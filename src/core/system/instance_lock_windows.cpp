#include <windows.h>

#include <utility>

#include "core/system/instance_lock.h"
#include "core/text/wide_text.h"

namespace palvenor {

namespace {

// A backslash would name a kernel namespace ("Global\"); a path given for
// the tests is just a name here.
std::wstring MutexName(const std::string& name) {
    std::wstring wide = Widen(name);
    for (wchar_t& c : wide) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    return wide;
}

// A second named object exists while the holder has a run in progress: its
// handle closes with the run, or with the process when it dies.
std::wstring RunningName(const std::wstring& lock_name) {
    return lock_name + L"_Running";
}

bool RunningObjectExists(const std::wstring& lock_name) {
    const HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, RunningName(lock_name).c_str());
    if (running == nullptr) {
        return false;
    }
    CloseHandle(running);
    return true;
}

}  // namespace

struct InstanceLock::Held {
    Held(HANDLE handle, std::wstring lock_name) : mutex(handle), name(std::move(lock_name)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (running != nullptr) {
            CloseHandle(running);
        }
        CloseHandle(mutex);
    }

    HANDLE mutex;
    std::wstring name;
    HANDLE running = nullptr;
};

InstanceLock::Held* InstanceLock::held_here_ = nullptr;

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock() {
    if (held_ != nullptr && held_here_ == held_.get()) {
        held_here_ = nullptr;
    }
}

// The mutex is only ever looked up, never waited for: the first process to
// make it holds the name until its last handle closes, even when it dies.
bool InstanceLock::Acquire(const std::string& name) {
    if (held_ != nullptr) {
        return true;
    }
    holder_running_ = false;
    std::wstring wide = MutexName(name);
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (mutex == nullptr) {
        return false;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        holder_running_ = RunningObjectExists(wide);
        return false;
    }
    held_ = std::make_unique<Held>(mutex, std::move(wide));
    held_here_ = held_.get();
    return true;
}

void InstanceLock::MarkRunning(bool running) {
    Held* held = held_here_;
    if (held == nullptr || running == (held->running != nullptr)) {
        return;
    }
    if (running) {
        held->running = CreateMutexW(nullptr, FALSE, RunningName(held->name).c_str());
    } else {
        CloseHandle(held->running);
        held->running = nullptr;
    }
}

}  // namespace palvenor
