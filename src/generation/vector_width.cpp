// SPDX-License-Identifier: MIT
#include "vector_width.h"

#include <cstdlib>
#include <cstring>

namespace mogurappa {
namespace {

VectorWidth Detect() {
  const char* asked = std::getenv("MOGURAPPA_VECTORS");
  if (asked != nullptr && std::strcmp(asked, "128") == 0) return VectorWidth::k128;
#ifdef MOGURAPPA_VECTORS_256
  // "avx2" also tells whether the system saves the wide registers (OSXSAVE and XCR0).
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt")) {
    return VectorWidth::k256;
  }
#endif
  return VectorWidth::k128;
}

}  // namespace

VectorWidth WidestVectors() {
  static const VectorWidth width = Detect();
  return width;
}

}  // namespace mogurappa
