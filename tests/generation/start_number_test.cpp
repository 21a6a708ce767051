// SPDX-License-Identifier: MIT
#include "generation/start_number.h"

#include <gtest/gtest.h>

namespace mogurappa {
namespace {

struct ValueCase {
  std::u16string text;
  std::optional<std::int32_t> value;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << "text of " << c.text.size() << " code units";
}

class StartNumberTable : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StartNumberTable, ReadsTheLeadingNumber) {
  EXPECT_EQ(StartNumberValue(GetParam().text), GetParam().value);
}

// One case a line, as a table reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, StartNumberTable,
    ::testing::Values(
        ValueCase{u"9000", 9000}, ValueCase{u"", 0}, ValueCase{u"abc", 0},
        ValueCase{u"12ab", 12}, ValueCase{u"-1", -1}, ValueCase{u"+7", 7},
        ValueCase{u"1e4", 10000}, ValueCase{u"1E2", 100}, ValueCase{u"2e-1", 0},
        ValueCase{u"1e", 1}, ValueCase{u"1e+", 1}, ValueCase{u"5E+1x", 50},
        // Halves go to the even neighbour.
        ValueCase{u"2.5", 2}, ValueCase{u"3.5", 4}, ValueCase{u"0.5", 0}, ValueCase{u"1.5", 2},
        ValueCase{u"-2.5", -2}, ValueCase{u"2.51", 3}, ValueCase{u"-0.4", 0},
        ValueCase{u".5", 0}, ValueCase{u".7", 1}, ValueCase{u"7.", 7},
        // At most one decimal point.
        ValueCase{u"1.2.9", 1},
        // Spaces, tabs and line feeds are dropped anywhere, other white space is not.
        ValueCase{u"1 2", 12}, ValueCase{u" \t9\n0 0 0", 9000}, ValueCase{u"- 3", -3},
        ValueCase{u"1\r2", 1}, ValueCase{u"1\u20032", 1},
        ValueCase{u"&H10", 16}, ValueCase{u"&h1f", 31}, ValueCase{u"&HzZ", 0},
        ValueCase{u"&O17", 15}, ValueCase{u"&o78", 7}, ValueCase{u"&H", 0}, ValueCase{u"&X1", 0},
        ValueCase{u"&", 0},
        // What a Japanese input method types: full-width forms of ASCII, and the ideographic
        // space, which is dropped like a space.
        ValueCase{u"９０００", 9000}, ValueCase{u"１００", 100}, ValueCase{u"1　2", 12},
        ValueCase{u"　１２　", 12}, ValueCase{u"－１", -1}, ValueCase{u"２．５", 2},
        ValueCase{u"１ｅ４", 10000}, ValueCase{u"＆Ｈ１０", 16}, ValueCase{u"１２ａｂ", 12},
        ValueCase{u"2147483647", 2147483647}, ValueCase{u"-2147483648", -2147483648},
        ValueCase{u"2147483647.5", std::nullopt}, ValueCase{u"2147483648", std::nullopt},
        ValueCase{u"-2147483649", std::nullopt}, ValueCase{u"1e10", std::nullopt},
        ValueCase{u"1e400", std::nullopt}, ValueCase{u"1e-400", 0},
        // Beyond a double either way; the exponent's sign alone does not say which way.
        ValueCase{std::u16string(400, u'9') + u"e-5", std::nullopt},
        ValueCase{u"0." + std::u16string(400, u'0') + u"1e5", 0},
        ValueCase{u"&H80000000", std::nullopt}, ValueCase{u"&H7FFFFFFF", 2147483647}));
// clang-format on

}  // namespace
}  // namespace mogurappa
