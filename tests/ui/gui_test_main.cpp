// SPDX-License-Identifier: MIT

// The GUI tests need one application object, offscreen unless told otherwise, with the
// program's Japanese translations and its message boxes' room for their titles, in the locale
// the command line names.
#include <gmock/gmock.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <string_view>

#include "platform_qt/qt_services.h"
#include "ui/japanese.h"

int main(int argc, char** argv) {
  // --locale=NAME: run as a user whose session is in that locale (LANG, nothing overriding it),
  // before anything reads the locale: Qt, fontconfig's family names.
  // --screen=WIDTHxHEIGHT: the offscreen platform's screen, in device pixels (a scale makes fewer
  // logical ones of them). Its own is 800 pixels wide, narrower than the window; a
  // 1920x1080 one unless told otherwise, as most users have.
  QByteArray screen = "1920x1080";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, 9) == "--screen=") screen = QByteArray(argv[i] + 9);
    // --scale=FACTOR: QT_SCALE_FACTOR, given here because Wine passes no QT_* variable on.
    if (arg.substr(0, 8) == "--scale=") qputenv("QT_SCALE_FACTOR", QByteArray(argv[i] + 8));
    if (arg.substr(0, 9) == "--locale=") {
      qputenv("LANG", QByteArray(argv[i] + 9));
      qunsetenv("LC_ALL");
      qunsetenv("LC_CTYPE");
      qunsetenv("LC_MESSAGES");
    }
  }
  // Beside the test, by a relative name: the platform's options are separated by colons, which
  // a Windows path has after its drive.
  QTemporaryDir platform_config(QStringLiteral("offscreen-XXXXXX"));
  if (qgetenv("QT_QPA_PLATFORM").isEmpty() || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    const QList<QByteArray> size = screen.split('x');
    const QString name = QDir::current().relativeFilePath(
        platform_config.filePath(QStringLiteral("offscreen.json")));
    QFile config(name);
    if (size.size() != 2 || !config.open(QIODevice::WriteOnly)) return 2;
    config.write("{\"screens\": [{\"name\": \"test\", \"x\": 0, \"y\": 0, \"width\": " + size[0] +
                 ", \"height\": " + size[1] + ", \"logicalDpi\": 96}]}");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + name.toLocal8Bit());
  }
  mogurappa::UseJapaneseSystemLocale();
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
