// SPDX-License-Identifier: MIT

// Qt's own texts (message box buttons, file dialogs) in Japanese, whatever the system locale:
// Qt's translation, and the program's own for the texts that Qt's lacks.
#pragma once

class QApplication;

namespace mogurappa {

// Sizes and dates in Qt's own dialogs in the Japanese way (35 バイト, 2027/01/03 2:05), as the
// rest of the window is, whatever the system locale. Qt takes them from its picture of the
// system's locale, which it makes once, from the environment outside Windows (where the dialogs
// are the system's own): this makes it Japanese and leaves
// the environment, and with it the C library's locale, as it was. Called before the application
// object is made, which would make that picture first.
void UseJapaneseSystemLocale();

// False when Qt's translation was not found; the program then still works, with Qt's English
// texts.
bool InstallJapaneseTranslations(QApplication& app);

}  // namespace mogurappa
