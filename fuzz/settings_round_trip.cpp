// SPDX-License-Identifier: MIT

// Any state the window can hold, saved and loaded into another window, comes back: the file holds
// exactly the five lines, characters that code page 932 cannot hold come back as "?" once the user
// has agreed to it (look-alikes as the character they stand for), a lone CR in the template comes
// back as CR LF, and so does a lone LF, and the start number as the box keeps it (4 code units).
// Saving over an earlier file replaces it and leaves no temporary file behind.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "fuzz_text.h"
#include "platform/unicode.h"
#include "reference.h"
#include "scratch_dir.h"
#include "settings/settings_commands.h"
#include "settings_reference.h"
#include "support/fake_settings_window.h"
#include "text/cp932.h"
#include "text/cp932_stand_in.h"

namespace {

using namespace mogurappa::fuzz;
using mogurappa::test_support::FakeSettingsWindow;

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The text as the file gives it back: every character that code page 932 holds stays, a
// look-alike comes back as the code page's own character, any other (a surrogate pair is one
// character) becomes "?".
std::u16string AsWritten(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t n = IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]) ? 2 : 1;
    const std::u16string_view character = text.substr(i, n);
    const bool held = mogurappa::DecodeCp932(mogurappa::EncodeCp932(character)) == character;
    const char16_t stand_in = n == 1 ? mogurappa::Cp932StandIn(character[0]) : 0;
    if (held) {
      out += character;
    } else if (stand_in != 0) {
      out += stand_in;
    } else {
      out += u'?';
    }
    i += n - 1;
  }
  return out;
}

// The text with every look-alike as the code page's own character and nothing else changed: what
// the file gives back when it loses nothing.
std::u16string WithStandIns(std::u16string text) {
  for (char16_t& c : text) {
    if (const char16_t stand_in = mogurappa::Cp932StandIn(c); stand_in != 0) c = stand_in;
  }
  return text;
}

// A lone CR and a lone LF end a line when the file is read, so each comes back as CR LF.
std::u16string LoneEndsAsCrLf(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += u"\r\n";
      ++i;
    } else if (text[i] == u'\r' || text[i] == u'\n') {
      out += u"\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

// The start-number box and the path caption hold one line: no CR or LF.
std::u16string OneLine(std::u16string text) {
  std::erase(text, u'\r');
  std::erase(text, u'\n');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto flags = provider.ConsumeIntegral<std::uint8_t>();
  ReferenceWindow saved;
  saved.start_number = OneLine(ConsumeText(provider, 8));
  saved.csv_path = OneLine(ConsumeText(provider, 64));
  // None, the comma or the tab option: the group rule never leaves both selected.
  saved.comma = flags % 3 == 1;
  saved.tab = flags % 3 == 2;
  const bool earlier_file = (flags & 0x80) != 0;
  saved.event_template = ConsumeText(provider, 1 << 12);

  const std::filesystem::path folder = ScratchDir() / "round_trip";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "s.mgp";
  if (earlier_file) WriteFileBytes(file, "earlier\r\nsettings\r\n");

  FakeSettingsWindow from;
  from.start_number = saved.start_number;
  from.csv_path = saved.csv_path;
  from.comma = saved.comma;
  from.tab = saved.tab;
  from.event_template = saved.event_template;
  from.dialogs.answers.push_back(PathText(file));
  // Asked whether to save characters that become "?", the user says yes.
  from.message_service.answer_yes = true;
  mogurappa::SaveSettings(from);
  const bool loses = AsWritten(saved.start_number + saved.csv_path + saved.event_template) !=
                     WithStandIns(saved.start_number + saved.csv_path + saved.event_template);
  FUZZ_CHECK(from.message_service.shown.size() == (loses ? 1u : 0u));
  if (loses) FUZZ_CHECK(from.message_service.shown[0].kind == mogurappa::MessageKind::kQuestion);
  FUZZ_CHECK(Entries(folder) == std::vector<std::filesystem::path>{"s.mgp"});

  std::string expected_bytes;
  for (const std::u16string& line :
       {saved.start_number, saved.csv_path, std::u16string(saved.comma ? u"True" : u"False"),
        std::u16string(saved.tab ? u"True" : u"False"), saved.event_template}) {
    expected_bytes += mogurappa::EncodeCp932(line) + "\r\n";
  }
  FUZZ_CHECK(ReadFileBytes(file) == expected_bytes);

  // Into a window that differs in every control.
  FakeSettingsWindow to;
  to.start_number = u"none";
  to.csv_path = u"other.csv";
  to.comma = !saved.comma;
  to.tab = !saved.comma && !saved.tab;
  to.event_template = u"other";
  to.dialogs.answers.push_back(PathText(file));
  mogurappa::LoadSettings(to);
  FUZZ_CHECK(to.message_service.shown.empty());
  FUZZ_CHECK(ReadFileBytes(file) == expected_bytes);
  // Code page 932 bytes that happen to be valid UTF-8 beyond ASCII are read as UTF-8, as a file
  // from another editor would be, and a start number of U+F8F3 U+F8F2 (FF FE) is the mark of
  // UTF-16; Japanese text in code page 932 never is either.
  if (ReferenceEncodingOf(expected_bytes) != ReferenceEncoding::kCp932) return 0;
  // The window's paths are full paths; a relative one names a file beside the settings file.
  std::u16string csv_path = AsWritten(saved.csv_path);
  if (!csv_path.empty() && mogurappa::PathFromUtf16(csv_path).is_relative()) {
    csv_path =
        mogurappa::DisplayPath((folder / mogurappa::PathFromUtf16(csv_path)).lexically_normal());
  }
  FUZZ_CHECK(to.start_number == AsWritten(saved.start_number).substr(0, 4));
  FUZZ_CHECK(to.csv_path == csv_path);
  FUZZ_CHECK(to.comma == saved.comma);
  FUZZ_CHECK(to.tab == saved.tab);
  FUZZ_CHECK(to.event_template == LoneEndsAsCrLf(AsWritten(saved.event_template)));
  return 0;
}
