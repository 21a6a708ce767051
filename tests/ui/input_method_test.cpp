// SPDX-License-Identifier: MIT

// Japanese is typed through an input method. Under X, with QT_IM_MODULE naming fcitx or ibus,
// the window must get that input method's context rather than Qt's compose fallback, and the
// template box must take text from it. No input-method server runs: the context only has to
// load, which is what fails when the frontend package is missing.
#include <QtGui/private/qguiapplication_p.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <map>
#include <string>

#include "support/fake_services.h"
#include "support/temp_dir.h"
#include "ui/form1.h"

namespace mogurappa {
namespace {

using ::testing::HasSubstr;

// The class each input method's Qt plugin makes its context from.
std::string ExpectedContextClass(const std::string& module) {
  static const std::map<std::string, std::string> classes = {
      {"fcitx", "QFcitxPlatformInputContext"},
      {"fcitx5", "QFcitxPlatformInputContext"},
      {"ibus", "QIBusPlatformInputContext"},
  };
  const auto found = classes.find(module);
  return found == classes.end() ? std::string() : found->second;
}

TEST(InputMethodTest, TemplateBoxTakesTextFromTheRequestedInputMethod) {
  const std::string module = qgetenv("QT_IM_MODULE").toStdString();
  const std::string expected = ExpectedContextClass(module);
  ASSERT_FALSE(expected.empty()) << "QT_IM_MODULE must be fcitx or ibus, not \"" << module << '"';

  test_support::TempDir dir;
  test_support::FakeMessages messages;
  test_support::FakeFileDialogs dialogs;
  test_support::FakeViewer viewer;
  test_support::FakeOutputFolder folder(dir.path());
  Form1 window({messages, dialogs, viewer, folder});
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  QPlatformInputContext* context = QGuiApplicationPrivate::platformIntegration()->inputContext();
  ASSERT_NE(context, nullptr) << "no input context at all";
  EXPECT_THAT(context->metaObject()->className(), HasSubstr(expected));
  EXPECT_TRUE(context->isValid());

  auto* box = window.findChild<QPlainTextEdit*>("txtEvent");
  ASSERT_NE(box, nullptr);
  box->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }));
  // Qt hands keys to the input method only for a focus object that answers ImEnabled.
  QInputMethodQueryEvent query(Qt::ImEnabled);
  QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
  EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());
  EXPECT_TRUE(context->inputMethodAccepted());
}

}  // namespace
}  // namespace mogurappa

int main(int argc, char** argv) {
  // Input-method plugins are loaded by the X platform; the offscreen one loads none.
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
