// Qt's own texts (message box buttons, file dialogs) in Japanese, whatever the system locale.
#pragma once

class QApplication;

namespace mogurappa {

// False when no translation was found; the program then still works, with Qt's English texts.
bool InstallJapaneseTranslations(QApplication& app);

}  // namespace mogurappa
