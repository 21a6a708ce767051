// SPDX-License-Identifier: MIT

// Arbitrary bytes as a settings file, loaded into a window: the window ends exactly as loading the
// file's lines one by one leaves it (cut and decoded as the whole file says), or, when line 3 or 4
// is no truth value, shows one warning naming that line and is left as it was. A path that is no
// regular file, or a cancelled dialog, changes nothing and shows nothing. Loading never writes: the
// folder holds only the file, as it was.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "reference.h"
#include "scratch_dir.h"
#include "settings/settings_commands.h"
#include "settings_reference.h"
#include "support/fake_settings_window.h"
#include "text/cp932.h"

namespace {

using namespace mogurappa::fuzz;
using mogurappa::DisplayPath;
using mogurappa::PathFromUtf16;
using mogurappa::test_support::FakeSettingsWindow;

constexpr char16_t kLoadFailed[] = u"設定ファイルを読み込めませんでした。\r\n";

ReferenceWindow Controls(const FakeSettingsWindow& w) {
  return {w.start_number, w.csv_path, w.comma, w.tab, w.event_template};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  const std::uint8_t flags = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The window before loading: each option button on or off, both as the group rule allows.
  static const ReferenceWindow kBefore[] = {{u"9000", u"", true, false, u"before"},
                                            {u"12", u"old.csv", false, true, u"a\r\nb"},
                                            {u"", u"x", false, false, u""}};
  const ReferenceWindow before = kBefore[(flags & 3) % 3];
  enum { kRegularFile, kMissing, kFolder, kFifo } kind = kRegularFile;
  if ((flags & 0x3c) == 0x3c) kind = static_cast<decltype(kind)>(1 + (flags >> 6) % 3);
  const bool cancel = (flags & 0xfc) == 0x80;

  const std::filesystem::path folder = ScratchDir() / "load";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "in.mgp";
  if (kind == kRegularFile) WriteFileBytes(file, bytes);
  if (kind == kFolder) std::filesystem::create_directory(file);
  if (kind == kFifo && ::mkfifo(file.c_str(), 0600) != 0) std::abort();

  FakeSettingsWindow window;
  window.start_number = before.start_number;
  window.csv_path = before.csv_path;
  window.comma = before.comma;
  window.tab = before.tab;
  window.event_template = before.event_template;
  if (cancel) {
    window.dialogs.answers.push_back(std::nullopt);
  } else {
    window.dialogs.answers.push_back(std::u16string(file.native().begin(), file.native().end()));
  }
  mogurappa::LoadSettings(window);

  FUZZ_CHECK(window.dialogs.requests.size() == 1);
  if (kind != kRegularFile || cancel) {
    FUZZ_CHECK(window.message_service.shown.empty());
    FUZZ_CHECK(Controls(window) == before);
  } else {
    std::vector<std::u16string> lines = ReferenceTextLines(bytes);
    // A relative CSV path names the file beside the settings file.
    if (lines.size() > 1 && !lines[1].empty() && PathFromUtf16(lines[1]).is_relative()) {
      lines[1] = DisplayPath((folder / PathFromUtf16(lines[1])).lexically_normal());
    }
    const ReferenceLoad expected = ReferenceLoadLines(lines, before);
    FUZZ_CHECK(Controls(window) == expected.window);
    if (expected.bad_line == 0) {
      FUZZ_CHECK(window.message_service.shown.empty());
    } else {
      FUZZ_CHECK(window.message_service.shown.size() == 1);
      const auto& shown = window.message_service.shown[0];
      FUZZ_CHECK(shown.kind == mogurappa::MessageKind::kWarning);
      FUZZ_CHECK(shown.text == kLoadFailed + std::u16string(1, u'0' + expected.bad_line) +
                                   u"行目がTrue、Falseまたは数値ではありません。");
    }
    FUZZ_CHECK(ReadFileBytes(file) == bytes);
  }
  FUZZ_CHECK(Entries(folder) == (kind == kMissing ? std::vector<std::filesystem::path>{}
                                                  : std::vector<std::filesystem::path>{"in.mgp"}));
  return 0;
}
