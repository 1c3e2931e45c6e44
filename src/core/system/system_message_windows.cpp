/*
 * Turns a Windows error code into trimmed UTF-8 text: FormatMessageW allocates the wide string,
 * which is converted and then freed.
 */
#include <windows.h>

#include "core/system/system_message_windows.h"
#include "core/text/cp932_text.h"
#include "core/text/wide_text.h"

namespace palvenor {

// Language 0: the user's language first, as the rest of the window speaks it.
std::string SystemMessage(std::uint32_t code, const wchar_t* module) {
    const HMODULE source = module != nullptr ? GetModuleHandleW(module) : nullptr;
    DWORD flags =
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    // A module that was not named or is not loaded gives no handle, and the search stays with the
    // system's table.
    if (source != nullptr) {
        flags |= FORMAT_MESSAGE_FROM_HMODULE;
    }
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(flags, source, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = length > 0 ? Trim(Narrow(std::wstring_view(text, length))) : "";
    // After a failed call text is still null, which LocalFree accepts, so both outcomes end here.
    LocalFree(text);
    return words;
}

}  // namespace palvenor
