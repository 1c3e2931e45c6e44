// Values from pages, files and the system as a message shows them.
#pragma once

#include <string>
#include <string_view>

namespace palvenor {

// The UTF-8 value with every control character written out, so that it can
// neither drive a terminal (an escape sequence, a carriage return) nor break
// a message's lines: C0 controls and DEL as \x1b, C1 controls (U+0080 to
// U+009F) as \u009b, and a byte that begins no UTF-8 character, which a
// terminal reading bytes could take for a C1 control, as \x9b. Anything else,
// Japanese text and a backslash included, stays as it is.
std::string VisibleText(std::string_view value);

}  // namespace palvenor
