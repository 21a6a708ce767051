// SPDX-License-Identifier: MIT
#include "app/display_check.h"

#include <cstdio>
#include <cstdlib>

#if !defined(_WIN32) && !defined(__APPLE__)
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstring>
#endif

namespace mogurappa {
namespace {

// Qt reads the platform from -platform (or --platform) before QT_QPA_PLATFORM; a list separated
// by ';' is tried in turn, and ':' starts the platform's options.
std::vector<std::string> RequestedPlatforms(const DisplayQuery& query) {
  std::string requested;
  // Starts at 1 to skip the program name and stops one short of the end, so an option without a
  // value is ignored. With no break, the last -platform wins.
  for (std::size_t i = 1; i + 1 < query.arguments.size(); ++i) {
    if (query.arguments[i] == "-platform" || query.arguments[i] == "--platform") {
      requested = query.arguments[i + 1];
    }
  }
  if (requested.empty()) requested = query.environment("QT_QPA_PLATFORM").value_or("");
  std::vector<std::string> platforms;
  std::size_t start = 0;
  // The <= lets the piece after the last ';' through; start then becomes size + 1 and ends the
  // loop. "vnc:size=990x702;xcb" gives "vnc" and "xcb", and an empty string gives an empty list.
  while (start <= requested.size()) {
    std::size_t end = requested.find(';', start);
    if (end == std::string::npos) end = requested.size();
    const std::string entry = requested.substr(start, end - start);
    const std::string name = entry.substr(0, entry.find(':'));
    if (!name.empty()) platforms.push_back(name);
    start = end + 1;
  }
  return platforms;
}

// The first -display wins here, while RequestedPlatforms takes the last -platform. DISPLAY counts
// only when no such option has a value after it.
std::string XDisplay(const DisplayQuery& query) {
  for (std::size_t i = 1; i + 1 < query.arguments.size(); ++i) {
    if (query.arguments[i] == "-display" || query.arguments[i] == "--display") {
      return query.arguments[i + 1];
    }
  }
  return query.environment("DISPLAY").value_or("");
}

// The socket a Wayland client connects to, or "" when none is named.
std::string WaylandSocket(const DisplayQuery& query, bool asked_for) {
  std::string name = query.environment("WAYLAND_DISPLAY").value_or("");
  if (name.empty()) {
    // The default name is tried only if Wayland was asked for; otherwise an unset WAYLAND_DISPLAY
    // means there is nothing to connect to.
    if (!asked_for) return "";
    name = "wayland-0";  // the client library's default
  }
  if (name.front() == '/') return name;
  // A relative name needs the runtime folder: "wayland-0" under "/run/user/1000" becomes
  // "/run/user/1000/wayland-0". Without the folder no path can be formed, and the caller takes ""
  // as no answer.
  const std::string runtime = query.environment("XDG_RUNTIME_DIR").value_or("");
  return runtime.empty() ? "" : runtime + "/" + name;
}

// What was tried, for the first line of the explanation.
struct Tried {
  bool x = false;
  bool wayland = false;
  std::string x_display;
  std::string wayland_display;
};

// The order of the cases matters: a named X display that was tried is reported before a named
// Wayland one, and the texts about unset variables come only when neither applies.
std::string Explanation(const Tried& tried, const std::string& command) {
  std::string ja;
  std::string en;
  if (tried.x && !tried.x_display.empty()) {
    const std::string& d = tried.x_display;
    ja = "もぐらっぱ: 画面 " + d + " に接続できません（DISPLAY=" + d +
         "）。X サーバーが動いていないか、接続が許可されていません。\n";
    en = "mogurappa: cannot connect to the display " + d + " (DISPLAY=" + d +
         "): no X server runs there, or it does not let this program connect.\n";
  } else if (tried.wayland && !tried.wayland_display.empty()) {
    const std::string& d = tried.wayland_display;
    ja = "もぐらっぱ: Wayland の画面 " + d + " に接続できません（WAYLAND_DISPLAY=" + d + "）。\n";
    en =
        "mogurappa: cannot connect to the Wayland display " + d + " (WAYLAND_DISPLAY=" + d + ").\n";
  } else if (!tried.wayland) {
    // DisplayProblem tries at least one platform before it gets here, so without Wayland this is X
    // with no display named.
    ja =
        "もぐらっぱ: ウィンドウを表示する X の画面がありません（DISPLAY が設定されていません）。\n";
    en = "mogurappa: there is no X display to show the window on (DISPLAY is not set).\n";
  } else {
    ja = "もぐらっぱ: ウィンドウを表示する画面がありません（DISPLAY も WAYLAND_DISPLAY も"
         "設定されていません）。\n";
    en = "mogurappa: there is no display to show the window on (neither DISPLAY nor "
         "WAYLAND_DISPLAY is set).\n";
  }
  ja +=
      "ここから使うには、次のどちらかにしてください。\n"
      "  - X 転送を有効にしてログインし直し（ssh -X）、もう一度起動する。\n"
      "  - ウィンドウを VNC で表示する:  QT_QPA_PLATFORM=vnc:size=990x702 " +
      command +
      "\n"
      "    そのあと、このマシンの 5900 番ポートに VNC ビューアーで接続します。Qt の VNC\n"
      "    サーバーにはパスワードがなく、すべてのネットワークインターフェースで待ち受けます。\n"
      "    外からそのポートに届かない所（ファイアウォールの内側、または SSH トンネル:\n"
      "    ssh -L 5900:localhost:5900 このマシン）でだけ使ってください。\n";
  en +=
      "To use it from here, either:\n"
      "  - log in with X forwarding (ssh -X) and start it again; or\n"
      "  - serve the window over VNC:  QT_QPA_PLATFORM=vnc:size=990x702 " +
      command +
      "\n"
      "    then connect a VNC viewer to port 5900 of this machine. Qt's VNC server has no\n"
      "    password and listens on every network interface: use it only where that port is\n"
      "    not reachable from outside (a firewall, or an SSH tunnel:\n"
      "    ssh -L 5900:localhost:5900 this-machine).\n";
  return ja + "\n" + en;
}

#if !defined(_WIN32) && !defined(__APPLE__)
bool XServerAnswers(const std::string& display) {
  // What Qt's own connection does, authorisation included, so that "answers" means "Qt will not
  // abort here".
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
  const bool answers = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return answers;
}

bool WaylandAnswers(const std::string& socket_path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating null, which the copy below includes: a 108-byte
  // sun_path takes at most 107 characters.
  if (socket_path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Only the connection is tested; no Wayland message is sent, and the descriptor is closed
  // whatever the result.
  const bool answers =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return answers;
}
#endif

}  // namespace

// Tries the platforms in order and returns "" at the first that can work, so "xcb;offscreen"
// passes even when no X server answers. The explanation is built only after all have failed.
std::string DisplayProblem(const DisplayQuery& query) {
  std::vector<std::string> platforms = RequestedPlatforms(query);
  // Taken before the default list is filled in, since WaylandSocket must know whether the user
  // named a platform.
  const bool chosen = !platforms.empty();
  // Without a choice Qt takes X, or Wayland in a Wayland session.
  if (!chosen) platforms = {"xcb", "wayland"};
  const std::string x_display = XDisplay(query);
  // Keeps WAYLAND_DISPLAY as the user set it, not the socket path made from it, so that the
  // message shows a value they recognise.
  Tried tried{false, false, x_display, query.environment("WAYLAND_DISPLAY").value_or("")};
  for (const std::string& platform : platforms) {
    if (platform == "xcb") {
      tried.x = true;
      if (!x_display.empty() && query.x_server_answers(x_display)) return "";
    } else if (platform == "wayland" || platform.rfind("wayland-", 0) == 0) {
      // Set before the connection is tried, so that Explanation knows which platforms failed. The
      // prefix test also takes names such as "wayland-egl".
      tried.wayland = true;
      if (query.environment("WAYLAND_SOCKET")) return "";  // a connection handed over
      const std::string socket = WaylandSocket(query, chosen);
      if (!socket.empty() && query.wayland_answers(socket)) return "";
    } else {
      return "";  // offscreen, vnc, eglfs, ...: no display to connect to, or none we know of
    }
  }
  const std::string command = query.arguments.empty() ? "mogurappa" : query.arguments.front();
  return Explanation(tried, command);
}

bool EnsureDisplay(int argc, char** argv) {
#if defined(_WIN32) || defined(__APPLE__)
  (void)argc;
  (void)argv;
  return true;
#else
  DisplayQuery query;
  // Keeps an unset variable (nullopt) apart from one set to an empty string; the WAYLAND_SOCKET
  // test goes by presence alone.
  query.environment = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
  // Needs the full argv, so this has to run before QApplication removes the options it knows,
  // -platform and -display among them.
  query.arguments.assign(argv, argv + argc);
  query.x_server_answers = XServerAnswers;
  query.wayland_answers = WaylandAnswers;
  const std::string problem = DisplayProblem(query);
  if (problem.empty()) return true;
  std::fputs(problem.c_str(), stderr);
  return false;
#endif
}

}  // namespace mogurappa
