// SPDX-License-Identifier: MIT

// Both ways of scanning a line give the same fields and flags, and the flags are what the
// decoded fields hold.
#include "generation/field_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "generation/cp932_passthrough.h"
#include "generation/placeholders.h"
#include "generation/sure_pairs.h"
#include "platform/unicode.h"
#include "support/seeded_random.h"
#include "text/cp932.h"

namespace mogurappa {
namespace {

using Random = test_support::SeededRandom;

// Long lines, so that stretches of lead bytes run across the 64-byte blocks, made mostly of
// lead bytes, second bytes, kana, the delimiter, "#" and digits.
std::string RandomLine(Random& random) {
  static const unsigned char kBytes[] = {0x81, 0x82, 0x88, 0x9f, 0xe0, 0xfc, 0x87, 0xed,
                                         0xa0, 0x80, 0xfd, 0xa1, 0xdf, 0x40, 0x7f, '#',
                                         '1',  '0',  ',',  'a',  '\t', 0x00, 0xff, 0x5c};
  std::string line;
  const std::uint32_t length = random.Below(400);
  for (std::uint32_t i = 0; i < length; ++i) {
    line.push_back(static_cast<char>(random.Below(3) == 0 ? random.Below(256)
                                                          : kBytes[random.Below(sizeof kBytes)]));
  }
  return line;
}

// Only what comes back unchanged, so that the blocks alone find the fields and the "#".
std::string PlainLine(Random& random) {
  static const char* const kPieces[] = {"\x82\xa0", "\x88\x9f", "\x81\x40", "\xe0\x40", "\x83\x41",
                                        "\xb6",     "#",        "1",        "0",        ",",
                                        "\t",       "a",        " ",        "\\"};
  std::string line;
  const std::uint32_t length = random.Below(300);
  for (std::uint32_t i = 0; i < length; ++i) line += kPieces[random.Below(std::size(kPieces))];
  return line;
}

std::string Padded(const std::string& line) {
  return line + std::string(FieldScanner::kSlack, '\0');
}

// Every width this processor has; the narrower ones are those of older processors.
std::vector<VectorWidth> Widths() {
  std::vector<VectorWidth> widths = {VectorWidth::k128};
  if (WidestVectors() == VectorWidth::k256) widths.push_back(VectorWidth::k256);
  return widths;
}

// A scanner and the fields of its last line, scanned both ways. The fields are kept from line to
// line, as the run keeps them: room that one line leaves must not show in the next.
struct BothWays {
  explicit BothWays(int delimiter, VectorWidth width) : scanner(delimiter, width) {}

  ::testing::AssertionResult Agree(const std::string& line) {
    const std::string padded = Padded(line);
    const auto* bytes = reinterpret_cast<const unsigned char*>(padded.data());
    scanner.ScanBlocks(bytes, line.size(), by_blocks);
    scanner.ScanBytewise(bytes, line.size(), bytewise);
    if (by_blocks.size() != bytewise.size()) {
      return ::testing::AssertionFailure()
             << by_blocks.size() << " fields in blocks, " << bytewise.size() << " byte by byte";
    }
    for (std::size_t k = 0; k < bytewise.size(); ++k) {
      const ScannedField& a = by_blocks[k];
      const ScannedField& b = bytewise[k];
      if (a.begin != b.begin || a.end != b.end || a.flags != b.flags) {
        return ::testing::AssertionFailure()
               << "field " << k << ": " << a.begin << "-" << a.end << " flags " << int{a.flags}
               << " in blocks, " << b.begin << "-" << b.end << " flags " << int{b.flags}
               << " byte by byte";
      }
    }
    return ::testing::AssertionSuccess();
  }

  FieldScanner scanner;
  ScannedFields by_blocks;
  ScannedFields bytewise;
};

int Bits(VectorWidth width) { return width == VectorWidth::k256 ? 256 : 128; }

TEST(FieldScan, BlocksAndBytewiseAgree) {
  for (const VectorWidth width : Widths()) {
    for (int delimiter : {static_cast<int>(','), static_cast<int>('\t'), -1}) {
      BothWays both(delimiter, width);
      if (!both.scanner.blocks()) GTEST_SKIP() << "no block scan on this processor";
      Random random(64 + delimiter);
      for (int iteration = 0; iteration < 20000; ++iteration) {
        const std::string line = iteration % 2 == 0 ? RandomLine(random) : PlainLine(random);
        ASSERT_TRUE(both.Agree(line))
            << "iteration " << iteration << ", vectors of " << Bits(width) << " bits";
      }
    }
  }
}

// Blocks with more delimiters than the scan writes fields in one round, up to one in every
// byte, with a "#" or a pair among them.
TEST(FieldScan, DenseDelimitersAgree) {
  for (const VectorWidth width : Widths()) {
    BothWays both(',', width);
    if (!both.scanner.blocks()) GTEST_SKIP() << "no block scan on this processor";
    for (const std::string unit : {",", "a,", ",#", "\x82\xa0,", ",,,a"}) {
      for (std::size_t n = 0; n <= 200; ++n) {
        std::string line;
        while (line.size() < n) line += unit;
        ASSERT_TRUE(both.Agree(line))
            << unit << " " << n << ", vectors of " << Bits(width) << " bits";
      }
    }
  }
}

// The pairs the 256-bit scan does not look up: they are exactly the listed rows (a row that is
// no mix of nibbles would let its tables take more), every one comes back unchanged, and among
// them are the common characters.
TEST(FieldScan, EverySurePairComesBackUnchanged) {
  const Cp932Passthrough& passthrough = Cp932Passthrough::Get();
  for (int lead = 0; lead < 0x100; ++lead) {
    for (int trail = 0; trail < 0x100; ++trail) {
      const auto l = static_cast<unsigned char>(lead);
      const auto t = static_cast<unsigned char>(trail);
      ASSERT_EQ(sure_pairs::SurePair(l, t), sure_pairs::InSureRows(l, t))
          << std::hex << lead << " " << trail;
      if (sure_pairs::SurePair(l, t)) {
        ASSERT_TRUE(passthrough.pair(l, t)) << std::hex << lead << " " << trail;
      }
    }
  }
  // 、 ー あ を ん ア ミ ヨ ヲ ン ヶ 一 漢, and kanji of the rows from 0x88 and from 0xE0
  for (const char* c : {"\x81\x41", "\x81\x5b", "\x82\xa0", "\x82\xf0", "\x82\xf1", "\x83\x41",
                        "\x83\x7e", "\x83\x88", "\x83\x92", "\x83\x93", "\x83\x96", "\x88\xa0",
                        "\x88\xea", "\x8a\xbf", "\xe0\x40"}) {
    EXPECT_TRUE(
        sure_pairs::SurePair(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1])))
        << std::hex << (c[0] & 0xff) << " " << (c[1] & 0xff);
  }
  // Looked up: ぁ, 亜, the last kanji of the first level, and pairs that are no character, one
  // just after the last hiragana and one just after the last katakana.
  for (const char* c : {"\x82\x9f", "\x88\x9f", "\x98\x72", "\x82\x40", "\x82\xf2", "\x83\x97"}) {
    EXPECT_FALSE(
        sure_pairs::SurePair(static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1])));
  }
}

// Every pair of bytes from 0x80 up, at the start and the end of a block and across two, after
// ASCII: a pair the blocks take for sure must be one that comes back unchanged. And after 亜,
// whose second byte can be a first one too: at 63 its second byte opens the next block, whose
// lead bytes then start one byte later; the pair after it is the only one that can send the line
// back to the bytes, so a lead byte missed there shows.
TEST(FieldScan, EveryPairAtTheEdgesOfABlock) {
  for (const VectorWidth width : Widths()) {
    BothWays both(',', width);
    if (!both.scanner.blocks()) GTEST_SKIP() << "no block scan on this processor";
    for (const auto& [at, before] : {std::pair<std::size_t, const char*>{0, ""},
                                     {31, ""},
                                     {32, ""},
                                     {62, ""},
                                     {63, ""},
                                     {64, ""},
                                     {62, "\x88\x9f"},
                                     {63, "\x88\x9f"}}) {
      for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
          std::string line(at, 'a');
          line += before;
          line += static_cast<char>(lead);
          line += static_cast<char>(trail);
          line += "b,c";
          ASSERT_TRUE(both.Agree(line))
              << std::hex << lead << " " << trail << " at " << std::dec << at
              << (*before ? " after 亜" : "") << ", vectors of " << Bits(width);
        }
      }
    }
  }
}

// The flags against the decoded fields: "#" and digits exactly, and a field said to need no
// conversion really comes back unchanged.
TEST(FieldScan, FlagsTellWhatTheDecodedFieldsHold) {
  FieldScanner scanner(',');
  Random random(932932);
  ScannedFields fields;
  std::vector<std::u16string> decoded;
  for (int iteration = 0; iteration < 20000; ++iteration) {
    std::string line = RandomLine(random);
    if (random.Below(2) == 0) line += "\x82\xa0\x88\x9f\x82\xa0,\x88\x9f\x88\x9f";  // plain text
    const std::string padded = Padded(line);
    scanner.Scan(reinterpret_cast<const unsigned char*>(padded.data()), line.size(), fields);
    SplitFields(DecodeCp932(line), u",", decoded);
    ASSERT_EQ(fields.size(), decoded.size()) << "iteration " << iteration;
    for (std::size_t k = 0; k < fields.size(); ++k) {
      const std::u16string& text = decoded[k];
      const std::string bytes = line.substr(fields[k].begin, fields[k].end - fields[k].begin);
      const bool has_hash = text.find(u'#') != std::u16string::npos;
      ASSERT_EQ((fields[k].flags & kFieldHasHash) != 0, has_hash) << "iteration " << iteration;
      if (!(fields[k].flags & kFieldNeedsConversion)) {
        ASSERT_EQ(EncodeCp932(text), bytes) << "iteration " << iteration << ", field " << k;
      }
    }
  }
}

TEST(FieldScan, PlainJapaneseNeedsNoConversion) {
  FieldScanner scanner(',');
  // もぐら, 亜 (second byte in the lead range) repeated across a block boundary, ｶﾅ, ABC.
  std::string line;
  for (int i = 0; i < 40; ++i) line += "\x82\xe0\x82\xae\x82\xe7";
  line += ",";
  for (int i = 0; i < 40; ++i) line += "\x88\x9f";
  line += ",\xb6\xc5,ABC";
  const std::string padded = Padded(line);
  ScannedFields fields;
  scanner.Scan(reinterpret_cast<const unsigned char*>(padded.data()), line.size(), fields);
  ASSERT_EQ(fields.size(), 4u);
  for (const ScannedField& field : fields) {
    EXPECT_EQ(field.flags, 0);
  }
}

// A line of a UTF-8 CSV turned into code page 932 is scanned for its delimiters, "#" and markers
// alone where the conversion noted no extra single byte: what it writes for every other character
// needs no conversion here either.
TEST(FieldScan, CharactersFromUtf8NeedNoConversionButTheExtraSingles) {
  FieldScanner scanner(-1);
  ScannedFields fields;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (IsSurrogate(static_cast<char16_t>(c))) continue;
    std::string line;
    bool extra_singles = false;
    if (AppendUtf8AsCp932(Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c))), line, '?',
                          nullptr, ThreeByteReading::kShifts, &extra_singles) > 0) {
      continue;
    }
    const std::string padded = Padded(line);
    scanner.ScanBytewise(reinterpret_cast<const unsigned char*>(padded.data()), line.size(),
                         fields);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ((fields[0].flags & kFieldNeedsConversion) != 0, extra_singles)
        << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace mogurappa
