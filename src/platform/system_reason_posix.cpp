// SPDX-License-Identifier: MIT
#include <cerrno>
#include <system_error>

#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {

std::u16string SystemReason(unsigned long code) {
  // errno values are ints, and message() below takes one; the wider parameter is shared with the
  // Windows build.
  const int err = static_cast<int>(code);
  switch (err) {
    case EACCES:
    case EPERM:
      return reason::kNoPermission;
    case EROFS:
      return reason::kReadOnly;
    case ENOSPC:
      return reason::kDiskFull;
    case EDQUOT:
      return reason::kQuota;
    case EISDIR:
      return reason::kIsFolder;
    case ENOENT:
      return reason::kNotFound;
    case ENAMETOOLONG:
      return reason::kNameTooLong;
    case ETXTBSY:
    case EBUSY:
      return reason::kInUse;
    case EIO:
      return reason::kIoError;
    default:
      // For example, ENOTDIR has no case above, so its text comes from the C++ library as narrow
      // bytes, which are converted here as UTF-8.
      return Utf8ToUtf16(std::generic_category().message(err));
  }
}

}  // namespace mogurappa
