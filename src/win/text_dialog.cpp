// The small dialog that asks for one line of text (the site address). Its
// layout is the resource IDD_TEXT; its texts come from the request.
#include "core/wide_text.h"
#include "win/desktop_win.h"
#include "win/resource_ids.h"

namespace palvenor::win {
namespace {

// Carries the request into the dialog procedure and the answer out of it; answer is filled in only
// on OK.
struct TextExchange {
    const ui::TextRequest* request;
    std::string answer;
};

std::wstring WindowText(HWND window) {
    // One element more than the length, for the NUL that GetWindowTextW writes; the resize to the
    // count it returns drops it again. "ab" takes a buffer of 3 and ends with size 2.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Cuts spaces, tabs and the full-width space U+3000 from both ends; a text of nothing else gives
// an empty string. For " ab " first is 1 and the last kept index 2, so 2 characters remain.
std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t\u3000");
    if (first == std::wstring::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(L" \t\u3000") - first + 1);
}

// The prompt's line breaks as a static control draws them.
std::wstring WithCrLf(const std::string& text) {
    std::wstring lines;
    for (wchar_t c : Widen(text)) {
        if (c == L'\n') {
            lines += L'\r';
        }
        lines += c;
    }
    return lines;
}

INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The pointer comes only with this message, so it is stored in the dialog for
            // WM_COMMAND to find.
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            const auto& request = *reinterpret_cast<TextExchange*>(lparam)->request;
            SetWindowTextW(dialog, Widen(request.caption).c_str());
            SetDlgItemTextW(dialog, IDC_TEXT_PROMPT, WithCrLf(request.prompt).c_str());
            SetDlgItemTextW(dialog, IDC_TEXT_EDIT, Widen(request.text).c_str());
            SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            // The caret after what is already there, ready for the host name.
            SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_SETSEL, static_cast<WPARAM>(-1), -1);
            SetFocus(GetDlgItem(dialog, IDC_TEXT_EDIT));
            // FALSE keeps the focus on the edit field; TRUE would let the dialog manager set it to
            // its own default control.
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                auto* exchange =
                    reinterpret_cast<TextExchange*>(GetWindowLongPtrW(dialog, DWLP_USER));
                exchange->answer = Narrow(Trimmed(WindowText(GetDlgItem(dialog, IDC_TEXT_EDIT))));
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wparam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

std::optional<std::string> WinDesktop::AskText(ui::WindowHandle parent,
                                               const ui::TextRequest& request) {
    // The dialog procedure holds a pointer to this local; it stays valid because DialogBoxParamW
    // returns only once the dialog has ended.
    TextExchange exchange{&request, {}};
    const INT_PTR chosen = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TEXT),
                                           static_cast<HWND>(parent), &TextDialogProc,
                                           reinterpret_cast<LPARAM>(&exchange));
    // Cancel and a dialog that could not be created both give no answer, while OK on an empty
    // field gives an empty string.
    if (chosen != IDOK) {
        return std::nullopt;
    }
    return exchange.answer;
}

}  // namespace palvenor::win
