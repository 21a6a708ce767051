// SPDX-License-Identifier: MIT

// Files and text dragged onto the window for real: a drag started in a second window of this
// process and carried by the X server's own pointer, moved and released with xdotool, so that
// the toolkit's drag-and-drop goes its whole way (enter, move, drop) as with a file manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <functional>

#include "support/fake_services.h"
#include "support/temp_dir.h"
#include "support/window_under_test.h"
#include "ui/form1.h"

namespace mogurappa {
namespace {

using test_support::WriteBytes;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Starts a drag of its data when the pointer presses on it, as a file manager does.
class DragSource : public QWidget {
 public:
  DragSource() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setGeometry(1100, 600, 120, 120);
  }
  std::function<QMimeData*()> data;
  std::optional<Qt::DropAction> result;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* drag = new QDrag(this);
    drag->setMimeData(data());
    result = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
  }
};

class RealDrag : public ::testing::Test, protected test_support::WindowUnderTest<> {
 protected:
  RealDrag() {
    window_.move(0, 0);
    window_.show();
    source_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&source_));
  }

  // Presses on the source, moves over the target in a few steps, as a hand does, and lets go.
  Qt::DropAction DragOnto(QWidget* target, std::function<QMimeData*()> data) {
    source_.data = std::move(data);
    source_.result.reset();
    const QPoint from = source_.mapToGlobal(source_.rect().center());
    const QPoint to = target->mapToGlobal(target->rect().center());
    const QPoint half = (from + to) / 2;
    const auto xy = [](const QPoint& p) {
      return QStringList{QString::number(p.x()), QString::number(p.y())};
    };
    QStringList args = QStringList{"mousemove"} + xy(from) +
                       QStringList{"sleep", "0.2", "mousedown", "1", "sleep", "0.3", "mousemove"} +
                       xy(half) + QStringList{"sleep", "0.3", "mousemove"} + xy(to) +
                       QStringList{"sleep", "0.3", "mousemove"} + xy(to + QPoint(2, 2)) +
                       QStringList{"sleep", "0.3", "mouseup", "1"};
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    EXPECT_TRUE(xdotool.waitForStarted()) << "xdotool is needed (Debian package xdotool)";
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(xdotool.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return source_.result.has_value(); }, 5000));
    // The window takes the file after the drop has ended.
    QTest::qWait(100);
    return source_.result.value_or(Qt::IgnoreAction);
  }

  static std::function<QMimeData*()> Files(const QList<QUrl>& urls) {
    return [urls] {
      auto* data = new QMimeData;
      data->setUrls(urls);
      // File managers offer the names as text too; that text must not reach the template box.
      QStringList names;
      for (const QUrl& url : urls) names << url.toString();
      data->setText(names.join(u'\n'));
      return data;
    };
  }
  QUrl File(const char* name) {
    return QUrl::fromLocalFile(QString::fromStdString((dir_ / name).string()));
  }
  QString Native(const char* name) { return QString::fromStdString((dir_ / name).string()); }

  DragSource source_;
};

TEST_F(RealDrag, AFileDroppedOnTheTemplateBoxBecomesTheCsvPath) {
  WriteBytes(dir_ / "data.csv", "a\r\n");
  EXPECT_EQ(DragOnto(Child("txtEvent"), Files({File("data.csv")})), Qt::CopyAction);
  EXPECT_EQ(Child<QLabel>("lblFilePath")->text(), Native("data.csv"));
  // The box cuts a long path; its tooltip shows all of it.
  EXPECT_EQ(Child<QLabel>("lblFilePath")->toolTip(), Native("data.csv"));
  EXPECT_EQ(Child<QPlainTextEdit>("txtEvent")->toPlainText(), QString());
  EXPECT_THAT(messages_.shown, IsEmpty());
}

TEST_F(RealDrag, ASettingsFileDroppedOnThePathBoxIsLoaded) {
  // A relative CSV path is the CSV beside the settings file.
  WriteBytes(dir_ / "work.mgp", "0042\r\nin.csv\r\nFalse\r\nTrue\r\nT=#1#\r\n");
  EXPECT_EQ(DragOnto(Child("lblFilePath"), Files({File("work.mgp")})), Qt::CopyAction);
  EXPECT_EQ(Child<QLineEdit>("txtStartNo")->text(), QStringLiteral("0042"));
  EXPECT_EQ(Child<QLabel>("lblFilePath")->text(), Native("in.csv"));
  EXPECT_EQ(Child<QPlainTextEdit>("txtEvent")->toPlainText(), QStringLiteral("T=#1#"));
}

TEST_F(RealDrag, ARefusedSettingsFileIsReportedAfterTheDrop) {
  WriteBytes(dir_ / "bad.mgp", "1\r\np\r\nyes\r\n");
  DragOnto(Child("cmdWrite"), Files({File("bad.mgp")}));
  ASSERT_THAT(messages_.shown, SizeIs(1));
  EXPECT_EQ(messages_.shown[0].kind, MessageKind::kWarning);
  EXPECT_EQ(Child<QLineEdit>("txtStartNo")->text(), QStringLiteral("9000"));
}

TEST_F(RealDrag, WhatIsNotOneFileIsRefusedAndChangesNothing) {
  WriteBytes(dir_ / "a.csv", "a\r\n");
  WriteBytes(dir_ / "b.csv", "b\r\n");
  std::filesystem::create_directory(dir_ / "folder");
  const QList<QList<QUrl>> cases = {
      {File("folder")}, {File("a.csv"), File("b.csv")}, {File("gone.csv")}};
  for (const QList<QUrl>& urls : cases) {
    SCOPED_TRACE(urls.front().toString().toStdString());
    EXPECT_EQ(DragOnto(Child("txtEvent"), Files(urls)), Qt::IgnoreAction);
    EXPECT_EQ(Child<QLabel>("lblFilePath")->text(), QString());
    EXPECT_EQ(Child<QPlainTextEdit>("txtEvent")->toPlainText(), QString());
  }
}

TEST_F(RealDrag, TextStillDropsIntoTheTemplateBox) {
  EXPECT_NE(DragOnto(Child("txtEvent"),
                     [] {
                       auto* data = new QMimeData;
                       data->setText(QStringLiteral("X=#1#"));
                       return data;
                     }),
            Qt::IgnoreAction);
  EXPECT_EQ(Child<QPlainTextEdit>("txtEvent")->toPlainText(), QStringLiteral("X=#1#"));
  EXPECT_EQ(Child<QLabel>("lblFilePath")->text(), QString());
}

}  // namespace
}  // namespace mogurappa
