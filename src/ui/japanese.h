// SPDX-License-Identifier: MIT

// Qt's own texts (message box buttons, file dialogs) in Japanese, whatever the system locale:
// Qt's translation, and the program's own for the texts that Qt's lacks.
#pragma once

class QApplication;

namespace mogurappa {

// False when Qt's translation was not found; the program then still works, with Qt's English
// texts.
bool InstallJapaneseTranslations(QApplication& app);

}  // namespace mogurappa
