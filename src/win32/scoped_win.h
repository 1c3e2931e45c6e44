// Small owners of what the system lends the window, each given back by its
// destructor: a font, a window's device context with an object selected into
// it, a COM object, memory COM allocated, a kernel handle and the thread's COM
// apartment. None can be copied; the ones handed from a local to a member
// can be moved.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <utility>

namespace palvenor::win32 {

class ScopedFont {
public:
    ScopedFont() = default;
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    ~ScopedFont() { Reset(nullptr); }

    HFONT Get() const { return font_; }
    void Reset(HFONT font) {
        if (font_ != nullptr) {
            DeleteObject(font_);
        }
        font_ = font;
    }

private:
    HFONT font_ = nullptr;
};

// A window's client-area device context, with one object selected into it
// until the end of the scope.
class ScopedWindowDc {
public:
    ScopedWindowDc(HWND window, HGDIOBJ selected)
        : window_(window), dc_(GetDC(window)), previous_(SelectObject(dc_, selected)) {}
    ScopedWindowDc(const ScopedWindowDc&) = delete;
    ScopedWindowDc& operator=(const ScopedWindowDc&) = delete;
    ~ScopedWindowDc() {
        SelectObject(dc_, previous_);
        ReleaseDC(window_, dc_);
    }

    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ previous_;
};

template <typename Interface>
class ScopedCom {
public:
    ScopedCom() = default;
    ScopedCom(ScopedCom&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ScopedCom& operator=(ScopedCom&& other) noexcept {
        Reset();
        object_ = std::exchange(other.object_, nullptr);
        return *this;
    }
    ScopedCom(const ScopedCom&) = delete;
    ScopedCom& operator=(const ScopedCom&) = delete;
    ~ScopedCom() { Reset(); }

    Interface* Get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    // For the calls that hand out a new object: the old one is released first.
    void** Receive() {
        Reset();
        return reinterpret_cast<void**>(&object_);
    }
    void Reset() {
        if (object_ != nullptr) {
            object_->Release();
            object_ = nullptr;
        }
    }

private:
    Interface* object_ = nullptr;
};

// Memory a COM call allocated for its caller (a path, a name).
template <typename T>
class ScopedCoMem {
public:
    ScopedCoMem() = default;
    ScopedCoMem(const ScopedCoMem&) = delete;
    ScopedCoMem& operator=(const ScopedCoMem&) = delete;
    ~ScopedCoMem() { CoTaskMemFree(memory_); }

    T* Get() const { return memory_; }
    T** Receive() { return &memory_; }

private:
    T* memory_ = nullptr;
};

class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ~ScopedHandle() { Close(); }

    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    void Close() {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }

    HANDLE handle_ = nullptr;
};

// The calling thread's COM apartment, for as long as the scope lasts; only a
// successful initialisation is undone.
class ScopedComApartment {
public:
    explicit ScopedComApartment(DWORD flags) : result_(CoInitializeEx(nullptr, flags)) {}
    ScopedComApartment(const ScopedComApartment&) = delete;
    ScopedComApartment& operator=(const ScopedComApartment&) = delete;
    ~ScopedComApartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }

private:
    HRESULT result_;
};

}  // namespace palvenor::win32
