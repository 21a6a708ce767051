// SPDX-License-Identifier: MIT
#include "file_io.h"

#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {

// Opening and creating share one order here: close the old handle, record the path, refuse a name
// with a NUL, and only then go to the system through OpenPath or CreatePath.
bool HasNul(const std::filesystem::path& path) {
  return path.native().find(std::filesystem::path::value_type{}) !=
         std::filesystem::path::string_type::npos;
}

std::u16string Describe(std::u16string_view what, const std::filesystem::path& path,
                        unsigned long code) {
  return QuotedPath(path) + std::u16string(what) + u"（" + SystemReason(code) + u"）";
}

bool InputFile::Open(const std::filesystem::path& path) {
  Close();
  // Set before the check, since NotRegularFile builds its message from path_.
  path_ = path;
  if (HasNul(path)) {
    NotRegularFile();
    return false;
  }
  return OpenPath(path);
}

void InputFile::NotRegularFile() {
  error_ = QuotedPath(path_) + u"は通常のファイルではありません。";
}

bool OutputFile::CreateNew(const std::filesystem::path& path) {
  Close();
  path_ = path;
  // Cleared first, so that a refusal for a NUL does not report an earlier call's taken name.
  name_taken_ = false;
  if (HasNul(path)) {
    error_ = QuotedPath(Named()) + u"というファイルは作成できません。";
    return false;
  }
  return CreatePath(path);
}

}  // namespace mogurappa
