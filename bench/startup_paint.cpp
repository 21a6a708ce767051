// SPDX-License-Identifier: MIT

// Time from the start of main() to the end of the window's first paint, in one fresh process:
//   mogurappa_startup_paint window   the program's own window, set up as the program sets it up
//   mogurappa_startup_paint label    a bare window with one Japanese label, for comparison
// Prints "<ms> ms" and, for the window, the time its constructor took (the font choice is part of
// it); scripts/startup-bench runs it repeatedly under Xvfb and takes medians.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/services.h"
#include "ui/form1.h"
#include "ui/japanese.h"
#include "ui/window_font.h"

namespace {

// Stand-ins of its own for the window's services: nothing is shown but the window.
class Silent : public mogurappa::MessageService {
 public:
  bool ShowMessage(mogurappa::MessageKind, std::u16string_view) override { return false; }
};

class NoDialogs : public mogurappa::FileDialogService {
 public:
  std::optional<std::u16string> ShowFileDialog(const mogurappa::FileDialogRequest&) override {
    return std::nullopt;
  }
};

class NoViewer : public mogurappa::ViewerService {
 public:
  bool OpenInViewer(const std::filesystem::path&) override { return true; }
  const std::u16string& error() const override { return error_; }

 private:
  std::u16string error_;
};

class HereFolder : public mogurappa::OutputFolderService {
 public:
  std::optional<std::filesystem::path> OutputFolder() override { return "."; }
  const std::u16string& error() const override { return error_; }

 private:
  std::u16string error_;
};

// Notes the end of the first paint of the watched window and leaves the event loop.
class FirstPaint : public QObject {
 public:
  FirstPaint(QWidget& window, const QElapsedTimer& clock) : window_(window), clock_(clock) {}
  qint64 elapsed_ns = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && elapsed_ns < 0) {
      // The window paints itself before its children; let the whole frame finish first.
      QTimer::singleShot(0, this, [this] {
        elapsed_ns = clock_.nsecsElapsed();
        // exit(), not quit(): quit() closes the window first, and the window asks before it closes.
        QCoreApplication::exit(0);
      });
    }
    return false;
  }

 private:
  QWidget& window_;
  const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QElapsedTimer clock;
  clock.start();
  const bool bare = argc > 1 && std::strcmp(argv[1], "label") == 0;
  QApplication app(argc, argv);
  mogurappa::InstallJapaneseTranslations(app);

  Silent messages;
  NoDialogs dialogs;
  NoViewer viewer;
  HereFolder folder;
  std::unique_ptr<QWidget> window;
  qint64 build_ns = 0;  // the window's constructor, its font choice included
  if (bare) {
    window = std::make_unique<QWidget>();
    window->resize(990, 702);
    auto* label =
        new QLabel(QString::fromUtf16(u"ここに条件イベントを貼り付けてください。"), window.get());
    label->move(20, 20);
  } else {
    mogurappa::UseJapaneseUiFamily();
    QElapsedTimer build_clock;
    build_clock.start();
    window = std::make_unique<mogurappa::Form1>(
        mogurappa::WindowServices{messages, dialogs, viewer, folder});
    build_ns = build_clock.nsecsElapsed();
  }
  FirstPaint watcher(*window, clock);
  window->installEventFilter(&watcher);
  window->show();
  QApplication::exec();
  std::printf("%.2f ms (window built in %.2f ms)\n", watcher.elapsed_ns / 1e6, build_ns / 1e6);
  return 0;
}
