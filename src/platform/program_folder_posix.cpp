// SPDX-License-Identifier: MIT
#include <system_error>

#include "program_folder.h"
#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {

std::optional<std::filesystem::path> ExecutableFolderService::ProgramFolder() {
  error_.clear();
  std::error_code ec;
  // The kernel keeps this link pointing at the running executable, so the answer depends on
  // neither the current folder nor the name the program was started by.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) {
    error_ = u"プログラムのフォルダーがわかりません（" +
             SystemReason(static_cast<unsigned long>(ec.value())) + u"）";
    return std::nullopt;
  }
  return exe.parent_path();
}

}  // namespace mogurappa
