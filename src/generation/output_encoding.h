// SPDX-License-Identifier: MIT

// How the events are written. Code page 932 is the exchange format; a Linux desktop's editors and
// terminals read UTF-8, and the file then holds exactly the characters the code page 932 file
// would hold, "?" included.
#pragma once

namespace mogurappa {

enum class OutputEncoding { kCp932, kUtf8 };

#ifdef _WIN32
inline constexpr OutputEncoding kPlatformOutputEncoding = OutputEncoding::kCp932;
#else
inline constexpr OutputEncoding kPlatformOutputEncoding = OutputEncoding::kUtf8;
#endif

}  // namespace mogurappa
