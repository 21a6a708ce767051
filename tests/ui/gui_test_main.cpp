// The GUI tests need one application object, offscreen unless told otherwise, with the
// program's Japanese translations.
#include <gmock/gmock.h>

#include <QApplication>

#include "ui/japanese.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                   : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  mogurappa::InstallJapaneseTranslations(app);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
