// Text for the message boxes the window shows. A box breaks its lines at
// spaces; a longer run without one, such as a deep path, would be cut at the
// box's right edge, so such runs are broken onto lines of their own first.
#pragma once

#include <string>

namespace palvenor::ui {

// The widest unbroken run a box keeps whole, in columns: a wide (Japanese)
// character takes two. Well inside the narrowest box on a small screen.
inline constexpr int kBoxColumns = 64;

// The text with every run of characters between spaces and line breaks that
// is wider than `columns` broken up: after the last path separator, 、 or 。
// that keeps the piece within the width, else at the width itself.
std::string WrapLongRuns(const std::string& text, int columns = kBoxColumns);

}  // namespace palvenor::ui
