// SPDX-License-Identifier: MIT
#include <windows.h>

#include "system_message_win.h"
#include "system_reason.h"

namespace mogurappa {
namespace {

// Not in every SDK's headers.
constexpr unsigned long kDiskQuotaExceeded = 1295;

}  // namespace

// No code here gives kIsFolder: Windows reports opening a folder as a file as ERROR_ACCESS_DENIED,
// which reads as kNoPermission.
std::u16string SystemReason(unsigned long code) {
  switch (code) {
    case ERROR_ACCESS_DENIED:
      return reason::kNoPermission;
    case ERROR_WRITE_PROTECT:
      return reason::kReadOnly;
    case ERROR_DISK_FULL:
    // Windows has two codes for a full disk, 112 and 39 (this one); both must give the same words.
    case ERROR_HANDLE_DISK_FULL:
      return reason::kDiskFull;
    case kDiskQuotaExceeded:
      return reason::kQuota;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return reason::kNotFound;
    case ERROR_FILENAME_EXCED_RANGE:
      return reason::kNameTooLong;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return reason::kInUse;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
      return reason::kIoError;
    default:
      // Never empty: a code without a system text comes back as its decimal number after a short
      // prefix.
      return SystemErrorMessage(code);
  }
}

}  // namespace mogurappa
