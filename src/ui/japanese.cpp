#include "ui/japanese.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mogurappa {

bool InstallJapaneseTranslations(QApplication& app) {
  // The system locale is often C, which would find no translation at all.
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  auto* translator = new QTranslator(&app);
  // A translation beside the program (a Windows folder, an installed copy) comes first.
  const QStringList folders = {QApplication::applicationDirPath() + QStringLiteral("/translations"),
                               QApplication::applicationDirPath(),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  for (const QString& folder : folders) {
    if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
      return QApplication::installTranslator(translator);
    }
  }
  delete translator;
  return false;
}

}  // namespace mogurappa
