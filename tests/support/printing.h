// Short names for table cases in test listings and failure messages, instead of their bytes.
#pragma once

#include <ostream>

namespace mogurappa::testing {

template <class Case>
  requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace mogurappa::testing
