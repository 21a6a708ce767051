// SPDX-License-Identifier: MIT
#include "file_io.h"

#include <chrono>
#include <mutex>
#include <random>

#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {

// Settles which file is read or written before anything is opened; the opening itself is left to
// OpenPath, OpenStream and OpenTemporary. Output takes two calls: AimAt fixes the plan and the
// target, then Open acts on them. Refusals are kept as user-readable text in error_.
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
  path_ = path;
  // System calls end a name at its first NUL, so "a", NUL, "b" would open "a" instead.
  if (HasNul(path)) {
    NotRegularFile();
    return false;
  }
  return OpenPath(path);
}

void InputFile::NotRegularFile() {
  error_ = QuotedPath(path_) + u"は通常のファイルではありません。";
}

// Exactly "-" matches; "./-" still names a file.
bool IsStandardOutputName(const std::filesystem::path& path) {
  return path.native().size() == 1 && path.native()[0] == '-';
}

std::filesystem::path TemporaryName(const std::filesystem::path& target) {
  // The suffix only keeps temporary names of concurrent writers apart, so the clock does where
  // the system has no random source (random_device throws then).
  static std::mutex lock;
  // The generator is shared by all callers, and drawing a digit changes its state.
  const std::lock_guard<std::mutex> hold(lock);
  static std::minstd_rand random([] {
    try {
      return std::random_device()();
    } catch (...) {
      return static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
  }());
  constexpr std::size_t kNameKept = 64;
  std::uniform_int_distribution<unsigned> digit(0, 15);
  std::string suffix;
  for (int i = 0; i < 8; ++i) suffix.push_back("0123456789abcdef"[digit(random)]);
  // A dot in front keeps the temporary file out of the way in the folder view while it lives.
  std::filesystem::path name(".");
  // Counted in native units; with dots, eight digits and "part" the name has at most 1 + 64 + 1 +
  // 8 + 5 = 79.
  name += target.filename().native().substr(0, kNameKept);
  name += "." + suffix + ".part";
  return target.parent_path() / name;
}

OutputPlan RefusedOutput(OutputRefusal refusal, const std::filesystem::path& named) {
  OutputPlan plan;
  plan.kind = OutputKind::kRefused;
  plan.refusal = refusal;
  plan.refused = named;
  plan.error = refusal == OutputRefusal::kSharedLink
                   ? QuotedPath(named) +
                         u"はほかの利用者が共有フォルダーに置いたリンクなので、たどりません。"
                   : QuotedPath(named) + u"は通常のファイルではありません。";
  return plan;
}

bool OutputFile::AimAt(const std::filesystem::path& target) {
  Abandon();
  target_ = target;
  error_.clear();
  if (HasNul(target)) {
    error_ = QuotedPath(target) + u"というファイルは作成できません。";
    return false;
  }
  plan_ = PlanOutput(target);
  if (plan_.kind == OutputKind::kRefused) {
    error_ = plan_.error;
    return false;
  }
  // The plan's file replaces the name passed in; after a refusal target_ keeps that name.
  target_ = plan_.file;
  return true;
}

bool OutputFile::Open() {
  // An error left by AimAt blocks opening until another AimAt clears it.
  if (!error_.empty()) return false;
  return written_into() ? OpenStream() : OpenTemporary();
}

}  // namespace mogurappa
