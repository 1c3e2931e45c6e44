#include "qt/window_font.h"

namespace palvenor::qt {

QString WindowFontFamily() {
    return QString::fromUtf8("ＭＳ Ｐゴシック");
}

void InstallFontSubstitutes() {
    // Debian's fonts-ipafont-gothic; the plain face when only that is present.
    QFont::insertSubstitution(WindowFontFamily(), QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(WindowFontFamily(), QStringLiteral("IPAGothic"));
}

QFont WindowFont(int pixel_size) {
    QFont font(WindowFontFamily());
    font.setPixelSize(pixel_size);
    return font;
}

}  // namespace palvenor::qt
