// The wide path the Windows file calls are handed. A path as long as the
// system's old limit reaches its file only in the extended-length form
// (\\?\C:\..., \\?\UNC\server\share\...): the manifest's long-path entry
// takes effect only where a machine-wide policy allows it.
#pragma once

#include <string>
#include <string_view>

namespace palvenor {

// Paths from this length on take the extended-length form: a new folder's
// name must leave room for an 8.3 file name below MAX_PATH (260).
inline constexpr size_t kPlainPathLimit = 248;

// The extended-length form of a full path (absolute, backslashes, no . or
// .. left) when it is kPlainPathLimit long or longer; the path as it is
// when shorter or already in a form the system takes as it stands.
std::wstring ExtendedLengthForm(std::wstring_view full_path);

// The path from the root as the system makes it: / becomes \, . and ..
// are gone, a relative path gets the current folder. The path itself when
// the system cannot make one.
std::wstring FullWidePath(const std::wstring& wide);

// The path for the system's wide file calls: the UTF-8 path widened, made
// full and given the extended-length form when it is that long; as the user
// wrote it otherwise, so that short relative paths and device names keep
// their meaning.
std::wstring SystemPath(std::string_view path);

// The path for the shell's calls (a file opened with its program), which
// take no extended-length form and no path of MAX_PATH or longer: a long
// path in its short (8.3) form where the volume keeps short names and that
// form is short enough; the plain path otherwise, for the shell to refuse.
std::wstring ShellPath(std::string_view path);

}  // namespace palvenor
