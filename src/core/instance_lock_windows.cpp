#include <windows.h>

#include "core/instance_lock.h"
#include "core/wide_text.h"

namespace palvenor {

struct InstanceLock::Held {
    explicit Held(HANDLE handle) : mutex(handle) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { CloseHandle(mutex); }

    HANDLE mutex;
};

InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

// The mutex is only ever looked up, never waited for: the first process to
// make it holds the name until its last handle closes, even when it dies.
bool InstanceLock::Acquire(const std::string& name) {
    if (held_ != nullptr) {
        return true;
    }
    std::wstring wide = Widen(name);
    // A backslash would name a kernel namespace ("Global\"); a path given for
    // the tests is just a name here.
    for (wchar_t& c : wide) {
        if (c == L'\\') {
            c = L'/';
        }
    }
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (mutex == nullptr) {
        return false;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    held_ = std::make_unique<Held>(mutex);
    return true;
}

}  // namespace palvenor
