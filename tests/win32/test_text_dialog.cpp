// The site-address dialog of the Windows window, under Wine: opened as Start
// opens it, then used from inside its own modal loop as the user would, by
// pasting over the selection and pressing OK.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/base/messages.h"
#include "core/text/wide_text.h"
#include "ui/site_address.h"
#include "ui/window_texts.h"
#include "win32/desktop.h"
#include "win32/resource_ids.h"

namespace {

using palvenor::Narrow;
using palvenor::Widen;

// What the user pastes, one OK each, and what the dialog shows afterwards.
struct Seen {
    std::string field;
    std::string reason;  // empty while the reason is hidden
    bool open = false;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* os) {
    *os << "{\"" << seen.field << "\", \"" << seen.reason << "\", "
        << (seen.open ? "open" : "closed") << "}";
}

struct Script {
    std::vector<std::string> pasted;  // none: Cancel at once; empty: OK as it is
    // Seen as the dialog opens.
    DWORD selection_start = 1;
    DWORD selection_end = 0;
    std::string initial;
    std::string prompt;
    std::vector<Seen> seen;
    bool found = false;
    int ticks = 0;
};

Script* g_script = nullptr;
constexpr int kMaxTicks = 200;  // 20 s at 100 ms

std::string ItemText(HWND dialog, int id) {
    wchar_t text[2048] = {};
    GetDlgItemTextW(dialog, id, text, 2048);
    std::string narrow;
    for (const char c : Narrow(text)) {
        if (c != '\r') {
            narrow += c;
        }
    }
    return narrow;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    wchar_t window_class[16] = {};
    GetClassNameW(window, window_class, 16);
    if (std::wstring(window_class) == L"#32770" && GetDlgItem(window, IDC_TEXT_EDIT) != nullptr) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND OpenDialog() {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

void Play(Script& script, HWND dialog) {
    SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_GETSEL,
                        reinterpret_cast<WPARAM>(&script.selection_start),
                        reinterpret_cast<LPARAM>(&script.selection_end));
    script.initial = ItemText(dialog, IDC_TEXT_EDIT);
    script.prompt = ItemText(dialog, IDC_TEXT_PROMPT);
    if (script.pasted.empty()) {
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return;
    }
    for (size_t i = 0; i < script.pasted.size(); ++i) {
        // Nothing to paste: OK on the field as it is. A paste replaces the
        // selection; after the first, the user selects the whole field.
        if (!script.pasted[i].empty()) {
            if (i > 0) {
                SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_SETSEL, 0, -1);
            }
            SendDlgItemMessageW(dialog, IDC_TEXT_EDIT, EM_REPLACESEL, TRUE,
                                reinterpret_cast<LPARAM>(Widen(script.pasted[i]).c_str()));
        }
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        const bool open = OpenDialog() == dialog && IsWindowVisible(dialog);
        const HWND reason = GetDlgItem(dialog, IDC_TEXT_REASON);
        script.seen.push_back(
            {open ? ItemText(dialog, IDC_TEXT_EDIT) : "",
             open && IsWindowVisible(reason) ? ItemText(dialog, IDC_TEXT_REASON) : "", open});
        if (!open) {
            return;
        }
    }
    // The script ran out with the dialog still open.
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    Script& script = *g_script;
    const HWND dialog = OpenDialog();
    if (dialog != nullptr && !script.found) {
        script.found = true;
        KillTimer(nullptr, timer);
        Play(script, dialog);
    } else if (++script.ticks > kMaxTicks) {
        KillTimer(nullptr, timer);
        if (dialog != nullptr) {
            EndDialog(dialog, IDCANCEL);
        }
    }
}

std::optional<std::string> Ask(Script& script, const palvenor::ui::TextRequest& request) {
    g_script = &script;
    SetTimer(nullptr, 0, 100, Tick);
    palvenor::win32::WinDesktop desktop;
    std::optional<std::string> answer = desktop.AskText(nullptr, request);
    g_script = nullptr;
    return answer;
}

const std::string kSettings =
    "C:\\Users\\利用者\\AppData\\Roaming\\Palvenor 設定\\とても長い名前のフォルダ\\kst.ini";

// Each script from a fresh dialog as Start opens it.
TEST(TextDialog, PastesOverTheOfferedSchemeAndKeepsWhatFailsTheCheck) {
    using namespace palvenor;
    struct Case {
        const char* name;
        std::vector<std::string> pasted;
        std::vector<Seen> seen;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"an http address pasted as the dialog opens",
         {"http://127.0.0.1:45059"},
         {{"", "", false}},
         "http://127.0.0.1:45059"},
        {"a bare host, another scheme, then an address",
         {"127.0.0.1:45059", "ftp://弁理士", "http://127.0.0.1:45059"},
         {{"https://127.0.0.1:45059", msg::kSiteBaseAskSchemeAdded, true},
          {"ftp://弁理士", msg::kSiteBaseInvalid, true},
          {"", "", false}},
         "http://127.0.0.1:45059"},
        {"a bare host, https accepted as offered",
         {"example.test", ""},
         {{"https://example.test", msg::kSiteBaseAskSchemeAdded, true}, {"", "", false}},
         "https://example.test"},
        {"cancelled", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script script;
        script.pasted = c.pasted;
        const std::optional<std::string> answer =
            Ask(script, ui::SiteAddressRequest(kSettings, msg::kSiteBaseAskInitial));
        ASSERT_TRUE(script.found);
        EXPECT_EQ(script.initial, "https://");
        EXPECT_EQ(script.selection_start, 0u);
        EXPECT_EQ(script.selection_end, 8u);
        EXPECT_NE(script.prompt.find(kSettings), std::string::npos) << script.prompt;
        EXPECT_EQ(script.seen, c.seen);
        EXPECT_EQ(answer, c.answer);
    }
}

}  // namespace
