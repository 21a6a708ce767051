// SPDX-License-Identifier: MIT

// Short names for table cases in test listings and failure messages, instead of their bytes.
#pragma once

#include <ostream>
#include <string>

namespace mogurappa {

// In the unnamed namespace of each test file that includes this, where its case tables live, so
// that GoogleTest finds the printer by argument-dependent lookup without a using-declaration.
namespace {

template <class Case>
requires requires(const Case& c) { c.name; }
[[maybe_unused]] void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace

namespace test_support {

// The generated name of a parameterised case: the name field of its table row.
struct CaseName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace test_support
}  // namespace mogurappa
