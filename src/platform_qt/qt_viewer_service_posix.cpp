// SPDX-License-Identifier: MIT
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/unicode.h"
#include "platform/viewer.h"
#include "platform_qt/desktop_application.h"
#include "platform_qt/qt_services.h"
#include "platform_qt/qt_viewer_service.h"

namespace mogurappa {
namespace {

std::u16string NotOpened(const std::filesystem::path& file, const std::u16string& why) {
  return ViewerNotStarted(file, u"テキストエディター", why);
}

std::u16string Digits(int n) { return QString::number(n).toStdU16String(); }

}  // namespace

QtViewerService::QtViewerService(MessageService& messages, QString opener, QString content_type)
    : messages_(messages), opener_(std::move(opener)), content_type_(std::move(content_type)) {}

QtViewerService::~QtViewerService() {
  // An opener still running when the program ends is left to finish on its own: it may be the
  // editor itself, which the user still reads. Its late outcome then has no window to show in.
  *alive_ = false;
}

bool QtViewerService::OpenInViewer(const std::filesystem::path& file) {
  error_.clear();
  const DesktopLaunch launch = LaunchDefaultApplication(content_type_.toStdString(), file);
  switch (launch.outcome) {
    case DesktopLaunch::Outcome::kStarted:
      return true;
    case DesktopLaunch::Outcome::kNotStarted:
      error_ = NotOpened(file, launch.why);
      return false;
    case DesktopLaunch::Outcome::kNoApplication:
      return StartOpener(file);
  }
  return StartOpener(file);
}

bool QtViewerService::StartOpener(const std::filesystem::path& file) {
  const QString name = QFileInfo(opener_).fileName();
  const QString program = QStandardPaths::findExecutable(opener_);
  if (program.isEmpty()) {
    error_ = NotOpened(file, name.toStdU16String() + u"が見つかりません");
    return false;
  }
  // An argument list, never a shell: the path reaches the opener exactly as it is. The opener
  // reads nothing, and what it prints goes where the program's own output goes, so that it
  // never waits on a full pipe.
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments({QString::fromStdU16String(DisplayPath(file))});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::ForwardedChannels);

  ++pending_;
  // The service may be gone by the time the opener ends (at the program's end); alive says so.
  const std::shared_ptr<bool> alive = alive_;
  QElapsedTimer since_start;
  since_start.start();
  const auto finish = [this, alive, process, file, since_start](const std::u16string& failure) {
    process->deleteLater();
    if (!*alive) return;
    --pending_;
    // Past the start time the status is the editor's, which the opener ran and passed on.
    if (failure.empty() || since_start.elapsed() >= kOpenerStartTime.count()) return;
    messages_.ShowMessage(MessageKind::kNotice,
                          std::u16string(kUnexpectedError) + u"\r\n" + NotOpened(file, failure));
  };
  QObject::connect(
      process, &QProcess::finished, process, [finish, name](int code, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit) {
          finish(name.toStdU16String() + u"が異常終了しました");
        } else if (code != 0) {
          finish(name.toStdU16String() + u"が終了コード" + Digits(code) + u"で終わりました");
        } else {
          finish({});
        }
      });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [finish, name](QProcess::ProcessError error) {
                     // A crash or a lost pipe is followed by finished, which reports it.
                     if (error == QProcess::FailedToStart) {
                       finish(name.toStdU16String() + u"を起動できませんでした");
                     }
                   });
  process->start();
  return true;
}

std::unique_ptr<ViewerService> WindowViewer(MessageService& messages) {
  return std::make_unique<QtViewerService>(messages);
}

}  // namespace mogurappa
