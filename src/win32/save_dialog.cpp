// The save dialog: the system's common dialog for the result file.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include "core/config/output_name.h"
#include "core/system/file_system.h"
#include "core/text/wide_text.h"
#include "ui/box_text.h"
#include "ui/window_texts.h"
#include "win32/desktop.h"
#include "win32/desktop_log.h"
#include "win32/scoped_win.h"

namespace palvenor::win32 {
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
    ScopedCoMem<wchar_t> path;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, path.Receive()))) {
        return {};
    }
    return path.Get();
}

// The system's own overwrite question would come before the run model's
// question about going on with an interrupted run, so the dialog leaves it to
// ConfirmReplace.
std::optional<std::wstring> ChooseFile(HWND owner, const ui::SaveRequest& request,
                                       const std::wstring& folder, const std::wstring& name) {
    const std::wstring filter = FilterPairs(request.filter);
    const std::wstring title = Widen(request.title);
    std::wstring file = name;
    file.resize(kPathCapacity, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrTitle = title.c_str();
    // OFN_ENABLESIZING: the user may make it larger; OFN_NOCHANGEDIR keeps
    // the process's folder where it was.
    dialog.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) {
        return std::nullopt;
    }
    return std::wstring(file.c_str());
}

size_t NameStart(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? 0 : separator + 1;
}

// The question as the system's dialog asks it: its title as the caption, the
// file's name, Yes and No; No by Enter, as losing the file is not undone.
bool AnsweredReplace(HWND owner, const std::wstring& path, const std::string& title) {
    std::string text = msg::kOverwriteQuestionFormat;
    text.replace(text.find("%s"), 2, Narrow(path.substr(NameStart(path))));
    text = ui::WrapLongRuns(text);
    const UINT flags = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    const int answer = MessageBoxW(owner, Widen(text).c_str(), Widen(title).c_str(), flags);
    LogDesktopCall("MessageBox caption=" + title + " flags=" + Hex(flags) +
                   " answer=" + std::to_string(answer));
    return answer == IDYES;
}

// Asks before the file the run would replace is lost, unless the run model
// asks about it itself (an interrupted run that can go on). The file is the
// one the run writes, with ".csv" appended where the run appends it.
bool ConfirmReplace(HWND owner, const std::wstring& chosen, const ui::SaveRequest& request) {
    if (ui::ModelAsksAbout(request, Narrow(chosen))) {
        return true;
    }
    const std::string path = WithCsvExtension(Narrow(chosen));
    return !FileExists(path) || AnsweredReplace(owner, Widen(path), request.title);
}

}  // namespace

// A No to the overwrite question goes back to the dialog, in the folder and
// with the name the user had chosen.
std::optional<std::string> WinDesktop::AskSavePath(ui::WindowHandle parent,
                                                   const ui::SaveRequest& request) {
    const HWND owner = static_cast<HWND>(parent);
    std::wstring folder = request.folder.empty() ? DocumentsFolder() : Widen(request.folder);
    std::wstring name = Widen(request.file_name);
    while (const std::optional<std::wstring> chosen = ChooseFile(owner, request, folder, name)) {
        if (ConfirmReplace(owner, *chosen, request)) {
            return Narrow(*chosen);
        }
        folder = chosen->substr(0, NameStart(*chosen));
        name = chosen->substr(NameStart(*chosen));
    }
    return std::nullopt;
}

}  // namespace palvenor::win32
