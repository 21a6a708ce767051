// SPDX-License-Identifier: MIT

// The command behind 大量条件イベント作成開始！: checks the window's values, expands the template
// once per non-empty CSV line and writes the events to tmp.txt, then opens it in the viewer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "generation/output_encoding.h"
#include "platform/services.h"

namespace mogurappa {

inline constexpr char16_t kOutputFileName[] = u"tmp.txt";

struct GenerationInput {
  std::u16string start_number_text;
  std::u16string event_template;
  std::u16string csv_path;
  bool comma_selected = false;
  bool tab_selected = false;
};

struct GenerationServices {
  MessageService& messages;
  ViewerService& viewer;
  OutputFolderService& output_folder;
};

struct GenerationOutcome {
  enum class Kind { kWarning, kNotice, kWritten };
  Kind kind;
  // The text shown: for a warning or a notice, and for kWritten the notice about characters
  // written as "?", if there were any.
  std::u16string message;
  std::filesystem::path output;  // the file written and opened, for kWritten
};

// Shows the outcome's message itself; the outcome is returned for the caller's information.
// Every failure is caught here and becomes the unexpected-error notice. A given output path takes
// the place of tmp.txt in the program's folder, which is then not asked for. When the events hold
// characters written as "?", a notice says how many and where the first is, before the viewer
// opens.
GenerationOutcome RunGeneration(const GenerationInput& input, GenerationServices& services,
                                const std::filesystem::path& output = {},
                                OutputEncoding encoding = OutputEncoding::kCp932);

}  // namespace mogurappa
