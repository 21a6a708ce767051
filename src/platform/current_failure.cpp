// SPDX-License-Identifier: MIT
#include "platform/current_failure.h"

#include <exception>
#include <new>

#include "platform/unicode.h"

namespace mogurappa {

// Rethrows the exception being handled to sort it by type, bad_alloc ahead of its base
// std::exception, whose handler would otherwise take it.
std::u16string DescribeCurrentFailure() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return u"メモリが足りません。";
  } catch (const std::exception& e) {
    return Utf8ToUtf16(e.what());
  } catch (...) {
    return u"原因のわからないエラーが起きました。";
  }
}

}  // namespace mogurappa
