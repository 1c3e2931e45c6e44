// The save dialog: the system's common dialog for the result file.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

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

// Every type as the dialog takes it: its line, NUL, the pattern of its
// extension, NUL; then the closing NUL.
std::wstring FilterPairs(const std::vector<FileForm>& types) {
    std::wstring pairs;
    for (const FileForm type : types) {
        const FileFormInfo& info = InfoOf(type);
        pairs += Widen(info.dialog_filter);
        pairs.push_back(L'\0');
        pairs += L"*" + Widen(info.extension);
        pairs.push_back(L'\0');
    }
    pairs.push_back(L'\0');
    return pairs;
}

// The dialog counts its types from 1; 0 would be a filter of the user's own.
DWORD TypeIndexOf(const std::vector<FileForm>& types, FileForm form) {
    const auto found = std::ranges::find(types, form);
    return found == types.end() ? 1 : static_cast<DWORD>(found - types.begin()) + 1;
}

FileForm FormAt(const ui::SaveRequest& request, DWORD index) {
    return index >= 1 && index <= request.types.size() ? request.types[index - 1] : request.form;
}

size_t NameStart(const std::wstring& path) {
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? 0 : separator + 1;
}

// Where the dialog opens, the name in its field and the type selected; what
// the user chose, when it closes.
struct ChosenFile {
    std::wstring folder;
    std::wstring name;
    FileForm form;

    std::wstring Path() const { return folder + name; }
};

std::wstring DocumentsFolder() {
    ScopedCoMem<wchar_t> path;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, path.Receive()))) {
        return {};
    }
    return path.Get();
}

// The system's own overwrite question would come before the run model's
// question about going on with an interrupted run or updating a result file,
// so the dialog leaves it to ConfirmReplace. Given a default extension, the
// dialog gives a name typed without one the extension of the type picked.
std::optional<ChosenFile> ChooseFile(HWND owner, const ui::SaveRequest& request,
                                     const ChosenFile& offered) {
    const std::wstring filter = FilterPairs(request.types);
    const std::wstring title = Widen(request.title);
    const std::wstring default_extension = Widen(InfoOf(offered.form).extension).substr(1);
    std::wstring file = offered.name;
    file.resize(kPathCapacity, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = TypeIndexOf(request.types, offered.form);
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = offered.folder.empty() ? nullptr : offered.folder.c_str();
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrDefExt = default_extension.c_str();
    // OFN_ENABLESIZING: the user may make it larger; OFN_NOCHANGEDIR keeps
    // the process's folder where it was.
    dialog.Flags =
        OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameW(&dialog)) {
        return std::nullopt;
    }
    const std::wstring path(file.c_str());
    return ChosenFile{path.substr(0, NameStart(path)), path.substr(NameStart(path)),
                      FormAt(request, dialog.nFilterIndex)};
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
// asks about it itself (an interrupted run that can go on, or a result file
// of the site that the run may update). The file is the one the run writes,
// with the form's extension appended where the run appends it.
bool ConfirmReplace(HWND owner, const ui::SaveChoice& chosen, const ui::SaveRequest& request) {
    if (ui::ModelAsksAbout(request, chosen)) {
        return true;
    }
    const std::string path = WithFormExtension(chosen.path, chosen.form);
    return !FileExists(path) || AnsweredReplace(owner, Widen(path), request.title);
}

}  // namespace

// A No to the overwrite question goes back to the dialog, in the folder,
// with the name and the type the user had chosen.
std::optional<ui::SaveChoice> WinDesktop::AskSavePath(ui::WindowHandle parent,
                                                      const ui::SaveRequest& request) {
    const HWND owner = static_cast<HWND>(parent);
    ChosenFile offered{request.folder.empty() ? DocumentsFolder() : Widen(request.folder),
                       Widen(request.file_name), request.form};
    while (const std::optional<ChosenFile> chosen = ChooseFile(owner, request, offered)) {
        const ui::SaveChoice choice{Narrow(chosen->Path()), chosen->form};
        if (ConfirmReplace(owner, choice, request)) {
            return choice;
        }
        offered = *chosen;
    }
    return std::nullopt;
}

}  // namespace palvenor::win32
