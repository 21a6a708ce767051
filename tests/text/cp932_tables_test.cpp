// SPDX-License-Identifier: MIT

// The constant tables of code page 932 were made from one platform's conversion; the fast paths
// that use them must agree with the conversion of the platform they run on, byte for byte.
#include "text/cp932_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/cp932_windows_table.h"
#include "text/cp932.h"
#include "text/cp932_stand_in.h"

namespace mogurappa {
namespace {

// What the table says the bytes are, checked against decoding them and encoding the character.
void ExpectAgrees(const std::string& bytes, std::uint32_t entry) {
  const std::u16string decoded = DecodeCp932(bytes);
  if (!(entry & cp932::kValid)) {
    EXPECT_TRUE(decoded.size() != 1 || decoded[0] == u'\uFFFD')
        << std::hex << "bytes " << static_cast<unsigned>(static_cast<unsigned char>(bytes[0]))
        << " decode to a character the table does not know";
    return;
  }
  ASSERT_EQ(decoded, std::u16string(1, static_cast<char16_t>(entry & cp932::kCharacter)))
      << std::hex << "bytes " << static_cast<unsigned>(static_cast<unsigned char>(bytes[0]));
  EXPECT_EQ(EncodeCp932(decoded) == bytes, (entry & cp932::kCanonical) != 0)
      << std::hex << "character " << static_cast<unsigned>(decoded[0]);
}

TEST(Cp932Tables, AgreeWithThePlatformsConversionForEveryByteAndPair) {
  for (int b = 0; b < 256; ++b) {
    if (cp932::LeadRow(static_cast<unsigned char>(b)) >= 0) continue;
    ExpectAgrees(std::string(1, static_cast<char>(b)),
                 cp932::Single(static_cast<unsigned char>(b)));
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (cp932::LeadRow(static_cast<unsigned char>(lead)) < 0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      ExpectAgrees(
          std::string{static_cast<char>(lead), static_cast<char>(trail)},
          cp932::Pair(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)));
    }
  }
  for (const auto& one_way : cp932::kCp932OneWay) {
    if (one_way[0] == 0) continue;
    std::string bytes;
    if (one_way[1] > 0xFF) bytes.push_back(static_cast<char>(one_way[1] >> 8));
    bytes.push_back(static_cast<char>(one_way[1] & 0xFF));
    EXPECT_EQ(EncodeCp932(std::u16string(1, static_cast<char16_t>(one_way[0]))), bytes);
  }
}

// Both ways, on every system, as Windows converts: every character of its table, and no other
// character written but the look-alikes, which stand for one of them.
TEST(Cp932, ConvertsAsWindowsTableDoes) {
  std::u16string written(0x10000, u'\0');
  for (const test_support::Cp932WindowsEntry& entry : test_support::Cp932WindowsTable()) {
    EXPECT_EQ(DecodeCp932(entry.bytes), std::u16string(1, entry.character))
        << std::hex << static_cast<unsigned>(entry.character);
    if (entry.written) {
      EXPECT_EQ(EncodeCp932(std::u16string(1, entry.character)), entry.bytes)
          << std::hex << static_cast<unsigned>(entry.character);
      written[entry.character] = entry.character;
    }
  }
  std::vector<unsigned> unlisted;
  for (unsigned c = 1; c < 0x10000; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c == u'?' || written[c] != 0) continue;
    if (Cp932StandIn(static_cast<char16_t>(c)) != 0) continue;
    if (EncodeCp932(std::u16string(1, static_cast<char16_t>(c))) != "?") unlisted.push_back(c);
  }
  EXPECT_THAT(unlisted, ::testing::IsEmpty()) << "written, but not in Windows' table";
}

}  // namespace
}  // namespace mogurappa
