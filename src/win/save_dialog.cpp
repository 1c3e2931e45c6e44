// The save dialog: the system's common dialog for the result file.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include "core/wide_text.h"
#include "win/desktop_win.h"

namespace palvenor::win {
namespace {

// Large enough for any path the system accepts.
constexpr size_t kPathCapacity = 32768;

// "description (*.ext)" as the dialog takes it: the description, NUL, the
// pattern in its parentheses, NUL, and a closing NUL.
std::wstring FilterPairs(const std::string& filter) {
    const std::wstring description = Widen(filter);
    const size_t open = description.rfind(L'(');
    const size_t close = description.rfind(L')');
    const std::wstring pattern = open != std::wstring::npos && close > open
                                     ? description.substr(open + 1, close - open - 1)
                                     : L"*.*";
    std::wstring pairs = description;
    pairs.push_back(L'\0');
    pairs += pattern;
    pairs.push_back(L'\0');
    pairs.push_back(L'\0');
    return pairs;
}

std::wstring DocumentsFolder() {
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &path))) {
        folder = path;
    }
    CoTaskMemFree(path);
    return folder;
}

}  // namespace

std::optional<std::string> WinDesktop::AskSavePath(ui::WindowHandle parent,
                                                   const ui::SaveRequest& request) {
    const std::wstring filter = FilterPairs(request.filter);
    const std::wstring title = Widen(request.title);
    const std::wstring folder = request.folder.empty() ? DocumentsFolder() : Widen(request.folder);
    std::wstring file = Widen(request.file_name);
    file.resize(kPathCapacity, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = static_cast<HWND>(parent);
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    // OFN_ENABLESIZING: the user may make it larger; OFN_NOCHANGEDIR keeps
    // the process's folder where it was.
    dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                   OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) {
        return std::nullopt;
    }
    return Narrow(file.c_str());
}

}  // namespace palvenor::win
