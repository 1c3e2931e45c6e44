// The small dialog that asks for one line of text (the site address). Its
// layout is the resource IDD_TEXT; its texts come from the request. OK asks
// the request's check first; a problem keeps the dialog open, its reason
// under the field.
#include "core/text/wide_text.h"
#include "win32/desktop.h"
#include "win32/resource_ids.h"

namespace palvenor::win32 {
namespace {

struct TextExchange {
    const ui::TextRequest* request;
    std::string answer;
};

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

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

void InitDialog(HWND dialog, const ui::TextRequest& request) {
    SetWindowTextW(dialog, Widen(request.caption).c_str());
    SetDlgItemTextW(dialog, IDC_TEXT_PROMPT, WithCrLf(request.prompt).c_str());
    SetDlgItemTextW(dialog, IDC_TEXT_EDIT, Widen(request.text).c_str());
    ShowWindow(GetDlgItem(dialog, IDC_TEXT_REASON), SW_HIDE);
    SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // What is offered is selected: typing or pasting replaces it.
    SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_SETSEL, 0, -1);
    SetFocus(GetDlgItem(dialog, IDC_TEXT_EDIT));
}

// The field takes the replacement with the caret after it, ready to be put right.
void ShowProblem(HWND dialog, const ui::TextProblem& problem) {
    const HWND edit = GetDlgItem(dialog, IDC_TEXT_EDIT);
    SetWindowTextW(edit, Widen(problem.replacement).c_str());
    SetDlgItemTextW(dialog, IDC_TEXT_REASON, WithCrLf(problem.reason).c_str());
    ShowWindow(GetDlgItem(dialog, IDC_TEXT_REASON), SW_SHOWNA);
    SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// True when the dialog may close with the answer.
bool TakeAnswer(HWND dialog, TextExchange& exchange) {
    exchange.answer = Narrow(Trimmed(WindowText(GetDlgItem(dialog, IDC_TEXT_EDIT))));
    if (!exchange.request->check) {
        return true;
    }
    const std::optional<ui::TextProblem> problem = exchange.request->check(exchange.answer);
    if (problem) {
        ShowProblem(dialog, *problem);
    }
    return !problem;
}

INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            InitDialog(dialog, *reinterpret_cast<TextExchange*>(lparam)->request);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                auto* exchange =
                    reinterpret_cast<TextExchange*>(GetWindowLongPtrW(dialog, DWLP_USER));
                if (TakeAnswer(dialog, *exchange)) {
                    EndDialog(dialog, IDOK);
                }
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
    TextExchange exchange{&request, {}};
    const INT_PTR chosen = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_TEXT),
                                           static_cast<HWND>(parent), &TextDialogProc,
                                           reinterpret_cast<LPARAM>(&exchange));
    if (chosen != IDOK) {
        return std::nullopt;
    }
    return exchange.answer;
}

}  // namespace palvenor::win32
