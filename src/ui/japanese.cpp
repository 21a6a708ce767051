// SPDX-License-Identifier: MIT
#include "ui/japanese.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mogurappa {

namespace {

bool Install(QApplication& app, const QLocale& locale, const QString& name,
             const QStringList& folders) {
  auto* translator = new QTranslator(&app);
  for (const QString& folder : folders) {
    if (translator->load(locale, name, QStringLiteral("_"), folder)) {
      return QApplication::installTranslator(translator);
    }
  }
  delete translator;
  return false;
}

}  // namespace

void UseJapaneseSystemLocale() {
  const QByteArray all = qgetenv("LC_ALL");
  const bool had_all = qEnvironmentVariableIsSet("LC_ALL");
  qputenv("LC_ALL", "ja_JP.UTF-8");
  // Made now, from the variable above, and kept for the program's life.
  (void)QLocale::system();
  if (had_all) {
    qputenv("LC_ALL", all);
  } else {
    qunsetenv("LC_ALL");
  }
}

bool InstallJapaneseTranslations(QApplication& app) {
  // The system locale is often C, which would find no translation at all.
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  const QString program_folder = QApplication::applicationDirPath();
  // A translation beside the program (a Windows folder, an installed copy) comes first.
  const bool qt = Install(app, japanese, QStringLiteral("qtbase"),
                          {program_folder + QStringLiteral("/translations"), program_folder,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
  // The texts Qt's own translation lacks. Installed last, so it is asked first: it holds only
  // those texts. Beside the program in a build folder and on Windows; in the data folder of an
  // installed copy, whatever its prefix.
  Install(app, japanese, QStringLiteral("mogurappa"),
          {program_folder + QStringLiteral("/translations"),
           program_folder + QStringLiteral("/../share/mogurappa/translations")});
  return qt;
}

}  // namespace mogurappa
