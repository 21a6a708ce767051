// SPDX-License-Identifier: MIT
#include "cp932_passthrough.h"

namespace mogurappa {

namespace {
constexpr Cp932Passthrough kTable;
}  // namespace

const Cp932Passthrough& Cp932Passthrough::Get() { return kTable; }

}  // namespace mogurappa
