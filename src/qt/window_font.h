// The window's typeface. The layout was drawn for a proportional Japanese
// gothic face; on Linux the IPA P Gothic face stands in for it.
#pragma once

#include <QFont>

namespace palvenor::qt {

// The family name the window asks for ("ＭＳ Ｐゴシック").
QString WindowFontFamily();
// Makes WindowFontFamily() resolve to the stand-in face. Call once, after the
// application object exists and before the window is built.
void InstallFontSubstitutes();
// The family at the given character height in pixels.
QFont WindowFont(int pixel_size);

}  // namespace palvenor::qt
