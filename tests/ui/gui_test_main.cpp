// SPDX-License-Identifier: MIT

// The GUI tests need one application object, offscreen unless told otherwise, with the
// program's Japanese translations and its message boxes' room for their titles, in the locale
// the command line names.
#include <gmock/gmock.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <string_view>

#include "platform_qt/qt_services.h"
#include "ui/japanese.h"

int main(int argc, char** argv) {
  // --locale=NAME: run as a user whose session is in that locale (LANG, nothing overriding it),
  // before anything reads the locale: Qt, fontconfig's family names.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, 9) == "--locale=") {
      qputenv("LANG", QByteArray(argv[i] + 9));
      qunsetenv("LC_ALL");
      qunsetenv("LC_CTYPE");
      qunsetenv("LC_MESSAGES");
    }
  }
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  // The program's preferences go to a folder of the run's own, never to the user's.
  QTemporaryDir preferences;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, preferences.path());
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, preferences.path());
  mogurappa::InstallJapaneseTranslations(app);
  mogurappa::KeepMessageBoxTitlesWhole(app);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
