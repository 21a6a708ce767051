// SPDX-License-Identifier: MIT

// Why a file operation failed, as a user reads it: the common reasons in Japanese, in the same
// words on every platform; the system's own text for the rare rest.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace mogurappa {

// code: errno on POSIX, GetLastError() on Windows.
std::u16string SystemReason(unsigned long code);

// 「path」 followed by what could not be done and the reason in brackets, as the messages give it.
std::u16string Describe(std::u16string_view what, const std::filesystem::path& path,
                        unsigned long code);

namespace reason {
inline constexpr char16_t kNoPermission[] = u"アクセス権がありません";
inline constexpr char16_t kReadOnly[] = u"読み取り専用のファイルシステムです";
inline constexpr char16_t kDiskFull[] = u"ディスクの空き領域が足りません";
inline constexpr char16_t kQuota[] = u"ディスク使用量の上限（クォータ）を超えました";
inline constexpr char16_t kIsFolder[] = u"同じ名前のフォルダーがあります";
inline constexpr char16_t kNotFound[] = u"ファイルまたはフォルダーが見つかりません";
inline constexpr char16_t kNameTooLong[] = u"名前が長すぎます";
inline constexpr char16_t kInUse[] = u"ほかのプログラムが使用中です";
inline constexpr char16_t kIoError[] = u"ディスクの読み書きでエラーが起きました";
}  // namespace reason

}  // namespace mogurappa
