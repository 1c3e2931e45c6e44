/*
 * Prepares UTF-8 paths for the wide Windows calls. SystemPath widens a path, measures its full
 * form and puts the extended-length prefix on it when that form is long. ShellPath starts from
 * that result and takes the prefix off again once the system has given a short form. Where the
 * system supplies no full or short form, the path goes on as it was given.
 */
#include <windows.h>

#include "core/system/system_path.h"
#include "core/text/wide_text.h"

namespace palvenor {
namespace {

constexpr std::wstring_view kExtendedPrefix = L"\\\\?\\";
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";
constexpr std::wstring_view kUncPrefix = L"\\\\";
constexpr std::wstring_view kExtendedUncPrefix = L"\\\\?\\UNC\\";

}  // namespace

std::wstring FullWidePath(const std::wstring& wide) {
    // Without a buffer the call returns the size with the terminating null; the second call
    // returns the length without it, so success is below size.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return wide;
    }
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    // A length of size or more means that the path grew between the two calls, as when another
    // thread changes the current folder.
    if (length == 0 || length >= size) {
        return wide;
    }
    full.resize(length);
    return full;
}

std::wstring ExtendedLengthForm(std::wstring_view full_path) {
    if (full_path.size() < kPlainPathLimit || full_path.starts_with(kExtendedPrefix) ||
        full_path.starts_with(kDevicePrefix)) {
        return std::wstring(full_path);
    }
    if (full_path.starts_with(kUncPrefix)) {
        return std::wstring(kExtendedUncPrefix).append(full_path.substr(kUncPrefix.size()));
    }
    return std::wstring(kExtendedPrefix).append(full_path);
}

std::wstring SystemPath(std::string_view path) {
    std::wstring wide = Widen(path);
    if (wide.starts_with(kExtendedPrefix)) {
        return wide;
    }
    // The full form decides: a 20-character relative name in a 240-character folder comes to 261
    // with the separator, and takes the prefix.
    std::wstring full = FullWidePath(wide);
    if (full.size() < kPlainPathLimit) {
        return wide;
    }
    return ExtendedLengthForm(full);
}

std::wstring ShellPath(std::string_view path) {
    const std::wstring extended = SystemPath(path);
    if (!extended.starts_with(kExtendedPrefix)) {
        return extended;
    }
    const DWORD size = GetShortPathNameW(extended.c_str(), nullptr, 0);
    std::wstring short_form(size, L'\0');
    const DWORD length =
        size == 0 ? 0 : GetShortPathNameW(extended.c_str(), short_form.data(), size);
    if (length == 0 || length >= size) {
        return Widen(path);
    }
    short_form.resize(length);
    std::wstring plain =
        short_form.starts_with(kExtendedUncPrefix)
            ? std::wstring(kUncPrefix) + short_form.substr(kExtendedUncPrefix.size())
            : short_form.substr(kExtendedPrefix.size());
    // MAX_PATH counts the terminating null, so 259 characters is the longest form that passes.
    return plain.size() < MAX_PATH ? plain : Widen(path);
}

}  // namespace palvenor
