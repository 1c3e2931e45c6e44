// The standard buttons and dialogs of Qt in Japanese, whatever the locale:
// the program's own texts are Japanese everywhere, and a question whose
// buttons read "Yes"/"No" under Japanese text stops its users.
#pragma once

class QCoreApplication;

namespace palvenor::qt {

// Installs Qt's Japanese translations into the application; false when the
// translation files are not there (the buttons then stay in English).
bool InstallJapaneseQtTexts(QCoreApplication& app);

}  // namespace palvenor::qt
