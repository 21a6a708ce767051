// SPDX-License-Identifier: MIT
#include "text/cp932.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/unicode.h"
#include "support/printing.h"
#include "text/cp932_extra_singles.h"
#include "text/text_format.h"

namespace mogurappa {
namespace {

struct RoundTrip {
  const char* name;
  std::u16string text;
  std::string bytes;
};

class Cp932RoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(Cp932RoundTrip, EncodesToTheWindowsBytesAndDecodesBack) {
  EXPECT_EQ(EncodeCp932(GetParam().text), GetParam().bytes);
  EXPECT_EQ(DecodeCp932(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Cp932RoundTrip,
    ::testing::Values(
        RoundTrip{"Ascii", u"CE_9000 { ", "CE_9000 { "},
        RoundTrip{"Hiragana", u"もぐらっぱ", "\x82\xe0\x82\xae\x82\xe7\x82\xc1\x82\xcf"},
        RoundTrip{"FullwidthTilde", u"～", "\x81\x60"},
        RoundTrip{"FullwidthMinus", u"－", "\x81\x7c"}, RoundTrip{"CircledOne", u"①", "\x87\x40"},
        RoundTrip{"IbmExtensionKanji", u"髙", "\xfb\xfc"},
        RoundTrip{"HalfwidthKatakana", u"ｱ", "\xb1"}, RoundTrip{"Backslash", u"\\", "\x5c"},
        RoundTrip{"FullwidthSpace", u"　", "\x81\x40"},
        // The characters the code page means where other tables have a look-alike.
        RoundTrip{"FullwidthYen", u"￥", "\x81\x8f"},
        RoundTrip{"FullwidthNotSign", u"￢", "\x81\xca"},
        RoundTrip{"HorizontalBar", u"―", "\x81\x5c"}, RoundTrip{"ParallelTo", u"∥", "\x81\x61"},
        RoundTrip{"UserDefinedArea", u"\uE000", "\xf0\x40"},
        // 80 and A0 are valid as second bytes, though not on their own.
        RoundTrip{"DivisionSign", u"÷", "\x81\x80"}, RoundTrip{"WhiteSquare", u"□", "\x81\xa0"},
        RoundTrip{"ControlCharacters", u"\t\r\n", "\t\r\n"}, RoundTrip{"Empty", u"", ""}),
    test_support::CaseName());

TEST(Cp932Encode, CharactersTheCodePageCannotHoldBecomeQuestionMarks) {
  EXPECT_EQ(EncodeCp932(u"a\u00e9b"), "a?b");
  // A character outside the BMP is one character, so one mark.
  EXPECT_EQ(EncodeCp932(u"x\U0001F600y"), "x?y");
  // A lone surrogate is not a character at all.
  EXPECT_EQ(EncodeCp932(std::u16string(u"a") + char16_t{0xD800} + u"b"), "a?b");
  EXPECT_EQ(EncodeCp932(std::u16string(u"a") + char16_t{0xDC00}), "a?");
}

struct LookAlike {
  const char* name;
  char16_t character;
  std::string bytes;
};

class Cp932LookAlike : public ::testing::TestWithParam<LookAlike> {};

// Input methods and other programs type these where the code page has a character of its own
// that looks the same; writing them as "?" would lose what the user typed. Every platform writes
// the same bytes, and reading them gives the code page's own character.
TEST_P(Cp932LookAlike, IsWrittenAsTheCharacterItStandsFor) {
  const std::u16string text = std::u16string(u"[") + GetParam().character + u"]";
  EXPECT_EQ(EncodeCp932(text), "[" + GetParam().bytes + "]");
}

INSTANTIATE_TEST_SUITE_P(Characters, Cp932LookAlike,
                         ::testing::Values(LookAlike{"WaveDash", u'\u301c', "\x81\x60"},
                                           LookAlike{"DoubleVerticalLine", u'\u2016', "\x81\x61"},
                                           LookAlike{"MinusSign", u'\u2212', "\x81\x7c"},
                                           LookAlike{"EmDash", u'\u2014', "\x81\x5c"},
                                           LookAlike{"CentSign", u'\u00a2', "\x81\x91"},
                                           LookAlike{"PoundSign", u'\u00a3', "\x81\x92"},
                                           LookAlike{"NotSign", u'\u00ac', "\x81\xca"},
                                           LookAlike{"YenSign", u'\u00a5', "\x5c"},
                                           LookAlike{"Overline", u'\u203e', "\x7e"}),
                         test_support::CaseName());

TEST(Cp932Encode, LookAlikesAmongOtherTextKeepTheirPlace) {
  // Runs of ordinary text on both sides, a look-alike at either end, and two in a row.
  EXPECT_EQ(EncodeCp932(u"\u301c10\u2212\u00a5あ\u203e"),
            "\x81\x60"
            "10\x81\x7c\x5c\x82\xa0\x7e");
  EXPECT_EQ(EncodeCp932(u"\u2014\u2014"), "\x81\x5c\x81\x5c");
}

// Five single bytes that Windows converts and glibc's table lacks, converted as Windows does on
// every system, both ways.
TEST(Cp932, TheFiveSingleBytesOfWindowsTableConvertBothWays) {
  const struct {
    char byte;
    char16_t character;
  } cases[] = {{'\x80', u'\u0080'},
               {'\xA0', u'\uF8F0'},
               {'\xFD', u'\uF8F1'},
               {'\xFE', u'\uF8F2'},
               {'\xFF', u'\uF8F3'}};
  for (const auto& c : cases) {
    const std::string bytes = std::string("[") + c.byte + "]";
    const std::u16string text = std::u16string(u"[") + c.character + u"]";
    EXPECT_EQ(DecodeCp932(bytes), text) << bytes;
    EXPECT_EQ(EncodeCp932(text), bytes) << bytes;
    // After a lead byte that it cannot follow, and among kanji.
    EXPECT_EQ(DecodeCp932("\x82" + bytes), u"\uFFFD" + text) << bytes;
    EXPECT_EQ(EncodeCp932(u"東" + text + u"京"), "\x93\x8c" + bytes + "\x8b\x9e") << bytes;
    std::string utf8;
    AppendCp932AsUtf8(bytes, utf8);
    EXPECT_EQ(utf8, Utf16ToUtf8(text)) << bytes;
    std::string cp932;
    EXPECT_EQ(AppendUtf8AsCp932(Utf16ToUtf8(text), cp932), 0u) << bytes;
    EXPECT_EQ(cp932, bytes);
  }
}

TEST(Cp932Encode, EveryCharacterWrittenReadsBackAsItselfExceptTheLookAlikes) {
  std::vector<unsigned> one_way;
  for (unsigned c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u16string text(1, static_cast<char16_t>(c));
    const std::string bytes = EncodeCp932(text);
    if (c != u'?' && bytes == "?") continue;
    if (DecodeCp932(bytes) != text) one_way.push_back(c);
  }
  EXPECT_THAT(one_way, ::testing::UnorderedElementsAre(0x00A2, 0x00A3, 0x00A5, 0x00AC, 0x2014,
                                                       0x2016, 0x203E, 0x2212, 0x301C))
      << "code points written as another character's bytes";
}

TEST(Cp932Decode, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      // A lead byte whose second byte cannot follow it: the second byte stands on its own.
      {"\x82\x0d"
       "A",
       u"\uFFFD\rA"},
      // A lone lead byte at the very end.
      {"ab\x82", u"ab\uFFFD"},
      {"\x82", u"\uFFFD"},
      {"\xfc\xfc", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeCp932(c.bytes), c.text) << "bytes of length " << c.bytes.size();
  }
}

// What the caller of a lost character's marker relies on: one marker a character, counted.
TEST(Cp932Encode, MarksAndCountsTheCharactersItCannotHold) {
  std::string out;
  EXPECT_EQ(AppendEncodedCp932(u"a\u9DD7b\U00020BB7\uFFFD?\u301C", out, '\xFF'), 3u);
  EXPECT_EQ(out,
            "a\xFF"
            "b\xFF\xFF?\x81\x60");
  out.clear();
  EXPECT_EQ(AppendEncodedCp932(u"東京①髙", out, '\xFF'), 0u);
}

// Every character of the basic plane but NUL, each once.
std::u16string EveryBasicPlaneCharacter() {
  std::u16string every;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    if (!IsSurrogate(static_cast<char16_t>(c))) every.push_back(static_cast<char16_t>(c));
  }
  return every;
}

// Overlong, surrogates, beyond U+10FFFF, cut short, a continuation byte alone, bytes that start
// nothing, among ASCII and kanji.
const std::string kInvalidUtf8 =
    "a\xC0\xAF"
    "b\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE6\x9D"
    "c\x80\xFF\xFE"
    "\xE6\x9D\xB1 0123456789abcdef0123\xE6";

// The UTF-8 file holds exactly the characters of the code page 932 file.
TEST(Cp932AsUtf8, IsTheDecodedTextInUtf8ForEveryCharacter) {
  const std::string cp932 = EncodeCp932(EveryBasicPlaneCharacter());
  std::string utf8;
  AppendCp932AsUtf8(cp932, utf8);
  EXPECT_EQ(utf8, Utf16ToUtf8(DecodeCp932(cp932)));

  utf8.clear();
  AppendCp932AsUtf8(EncodeCp932(u"\u301C\u2016\u2212\u2014\u00A2\u00A3\u00AC\u00A5\u203E"), utf8);
  EXPECT_EQ(utf8, Utf16ToUtf8(u"～∥－―￠￡￢\\~"));
}

// The ways of reading a character of three bytes that this processor can run: the bit gathering
// only where it has BMI2.
std::vector<ThreeByteReading> ReadingsHere() {
  std::vector<ThreeByteReading> readings = {ThreeByteReading::kShifts};
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
  if (__builtin_cpu_supports("bmi2")) readings.push_back(ThreeByteReading::kBitGather);
#endif
  return readings;
}

// A CSV saved in UTF-8 goes into code page 932 in one step, with the same result as decoding it
// and encoding the text: every character, and every way bytes can fail to be one.
TEST(Utf8AsCp932, IsTheDecodedTextInCodePage932) {
  std::u16string every = EveryBasicPlaneCharacter();
  every += u"\U00020BB7\U0001F600 ascii run longer than sixteen bytes \\ ~ 〜";
  const std::vector<std::string> inputs = {
      Utf16ToUtf8(every),
      kInvalidUtf8,
      "\xE6\x9D",
      "",
  };
  for (const ThreeByteReading reading : ReadingsHere()) {
    for (const std::string& utf8 : inputs) {
      std::string direct = "kept";
      std::string through_text = "kept";
      EXPECT_EQ(AppendUtf8AsCp932(utf8, direct, '\xFF', nullptr, reading),
                AppendEncodedCp932(Utf8ToUtf16(utf8), through_text, '\xFF'));
      EXPECT_EQ(direct, through_text) << utf8.size();
    }
  }
}

// The same inputs straight to UTF-8 output, as the code page 932 bytes would be written: the
// look-alikes as what they stand for, each lost character the marker, counted; U+F8F3, whose code
// page 932 byte is the marker's, as its own UTF-8.
TEST(Utf8AsCp932Utf8, IsTheCodePage932BytesInUtf8) {
  std::u16string every = EveryBasicPlaneCharacter();
  every += u"\U00020BB7\U0001F600 ascii run longer than sixteen bytes \\ ~ 〜¢";
  const std::vector<std::string> inputs = {
      Utf16ToUtf8(every),
      kInvalidUtf8,
      "\xC2\xA2\xC2\xA2\xC2\xA2\xC2\xA2\xC2\xA2\xC2\xA2\xC2\xA2\xC2\xA2",  // each grows by half
      "\xEF\xA3\xB3\xE9\xB7\x97",  // U+F8F3, then 鷗 (lost)
      "\xE6\x9D",
      "",
  };
  for (const std::string& utf8 : inputs) {
    std::string cp932;
    const std::size_t lost = AppendUtf8AsCp932(utf8, cp932, '\xFF');
    std::string expected = "kept";
    expected.resize(4 + Cp932AsUtf8Room(cp932.size()));
    expected.resize(4 + Cp932AsUtf8(cp932, expected.data() + 4, 0xFF));
    // Where U+F8F3's byte was kept as the marker, its own UTF-8.
    std::string marker_character;
    AppendCp932AsUtf8("\xFF", marker_character);
    std::string direct = "kept";
    EXPECT_EQ(AppendUtf8AsCp932Utf8(utf8, direct, '\xFF'), lost) << utf8.size();
    // Every character once more by each way of reading one of three bytes.
    for (const ThreeByteReading reading : ReadingsHere()) {
      std::string read(Utf8AsCp932Utf8Room(utf8.size()), '\0');
      std::size_t lost_read = 0;
      bool valid = true;
      read.resize(Utf8AsCp932Utf8(utf8, read.data(), '\xFF', lost_read, valid, reading));
      EXPECT_EQ("kept" + read, direct) << utf8.size();
      EXPECT_EQ(lost_read, lost);
    }
    if (utf8.find("\xEF\xA3\xB3") == std::string::npos) {
      EXPECT_EQ(direct, expected) << utf8.size();
    } else {
      EXPECT_EQ(std::count(direct.begin(), direct.end(), '\xFF'),
                static_cast<std::ptrdiff_t>(lost));
      EXPECT_NE(direct.find(marker_character), std::string::npos);
    }
  }
}

// Both conversions of one line, held to the references: code page 932 as through the text, with
// its lost characters and the extra single bytes noted; UTF-8 as the UTF-8 of those code page 932
// bytes; and the check for UTF-8 as the watch over a whole file makes it.
void ExpectBothConversionsAsTheReferences(const std::string& utf8, ThreeByteReading reading) {
  SCOPED_TRACE(testing::Message() << utf8.size() << " bytes");
  TextFormatWatch watch;
  watch.Feed(utf8);
  watch.Finish();
  bool valid = true;
  bool extra_singles = false;
  std::string cp932 = "kept";
  std::string through_text = "kept";
  const std::u16string text = Utf8ToUtf16(utf8);
  const std::size_t lost = AppendUtf8AsCp932(utf8, cp932, '\xFF', &valid, reading, &extra_singles);
  EXPECT_EQ(lost, AppendEncodedCp932(text, through_text, '\xFF'));
  EXPECT_EQ(cp932, through_text);
  EXPECT_EQ(valid, watch.valid_utf8());
  EXPECT_EQ(extra_singles, std::any_of(text.begin(), text.end(),
                                       [](char16_t c) { return Cp932ExtraSingleByte(c) >= 0; }));

  std::string direct(Utf8AsCp932Utf8Room(utf8.size()), '\0');
  std::size_t lost_direct = 0;
  bool valid_direct = true;
  direct.resize(Utf8AsCp932Utf8(utf8, direct.data(), '\xFF', lost_direct, valid_direct, reading));
  std::string expected(Cp932AsUtf8Room(cp932.size()), '\0');
  expected.resize(Cp932AsUtf8(std::string_view(cp932).substr(4), expected.data(), 0xFF));
  // U+F8F3 is its own UTF-8 there, where the code page 932 bytes hold the marker's byte.
  if (utf8.find("\xEF\xA3\xB3") == std::string::npos) {
    EXPECT_EQ(direct, expected);
  }
  EXPECT_EQ(lost_direct, lost);
  EXPECT_EQ(valid_direct, valid);
}

// A reader leaves the check for UTF-8 to the conversion of each line, which must find exactly
// what the watch over a whole file finds: runs about as long as a vector of either width, from
// any byte of a block on, then what is no UTF-8 right after them, or a character cut by the end.
// The bytes come out as through the text, as for the inputs above.
TEST(Utf8AsCp932, FindsWhatIsNoUtf8AsTheWatchOverAFileDoes) {
  std::vector<std::string> inputs = {kInvalidUtf8, "", "\xE6\x9D\xB1"};
  for (const std::size_t run : {15, 16, 17, 31, 32, 33, 63, 64, 65}) {
    // ASCII, a kanji, ×, a character beyond the basic plane, a lost one (鷗) and a look-alike.
    for (const std::string unit :
         {"a", "\xE6\x9D\xB1", "\xC3\x97", "\xF0\xA0\xAE\xB7", "\xE9\xB7\x97", "\xE3\x80\x9C"}) {
      for (const std::string after : {"", "x", "\x80", "\xE6\x9D", "\xE6", "\xED\xA0\x80",
                                      "\xC0\xAF", "\xE0\x9F\xBF", "\xFF", "\xF4\x90\x80\x80",
                                      "\xE6\x9D"
                                      "c"}) {
        for (const std::size_t shift : {0, 1, 2}) {
          std::string bytes(shift, 'b');
          while (bytes.size() < shift + run) bytes += unit;
          // A unit cut by the run's end, where the run's length is no whole number of units.
          bytes.resize(shift + run);
          inputs.push_back(bytes + after);
        }
      }
    }
  }
  for (const ThreeByteReading reading : ReadingsHere()) {
    for (const std::string& utf8 : inputs) ExpectBothConversionsAsTheReferences(utf8, reading);
  }
}

// A line as Japanese CSV files have them, ASCII and kana or kanji in short runs, taken 64 bytes at
// a time: one thing a block cannot take whole put in at every place of the first blocks, and the
// line cut at every length near where the blocks stop. Each comes out as through the text, and
// the characters of the extra single bytes are noted wherever they are; straight to UTF-8, each
// is the UTF-8 of those code page 932 bytes.
TEST(Utf8AsCp932, MixedLinesAreTheDecodedTextWhereverABlockIsTroubled) {
  std::string line;
  // ASCII runs of 0 to 5 bytes between kanji, kana and a half-width kana of one byte.
  const std::string pieces[] = {"ab", "\xE6\x9D\xB1", "c,d#",  "\xE3\x81\x82\xE3\x83\xB3",
                                "",   "\xEF\xBD\xB1", "xyz12", "\xE4\xBA\x9C"};
  while (line.size() < 260) {
    for (const std::string& piece : pieces) line += piece;
  }
  std::vector<std::string> inputs;
  // 鷗 (lost), a surrogate, U+0800 (three bytes, under U+1000), ×, 𠮷, a continuation byte
  // alone, a kanji cut short, FF; U+F8F3, whose byte is a marker's, and U+F8F0 and U+0080, whose
  // bytes are extra singles too; U+F8C0, lost, beside them.
  for (const std::string odd :
       {"\xE9\xB7\x97", "\xED\xA0\x80", "\xE0\xA0\x80", "\xC3\x97", "\xF0\xA0\xAE\xB7", "\x80",
        "\xE6\x9D", "\xFF", "\xEF\xA3\xB3", "\xEF\xA3\xB0", "\xC2\x80", "\xEF\xA3\x80"}) {
    for (std::size_t at = 0; at <= 140; ++at) {
      inputs.push_back(line.substr(0, at) + odd + line.substr(at));
    }
  }
  for (std::size_t size = 60; size <= 180; ++size) inputs.push_back(line.substr(0, size));
  for (const ThreeByteReading reading : ReadingsHere()) {
    for (const std::string& utf8 : inputs) ExpectBothConversionsAsTheReferences(utf8, reading);
  }
}

// Runs of 15 to 65 two-byte characters, single bytes or ASCII, near the widths of the vectors and
// the blocks of 64 bytes, then a lead byte cut by the end, a byte that is no character or one that
// starts no pair.
TEST(Cp932AsUtf8, RunsAreTheDecodedTextWhereverTheyEnd) {
  // 東, ＃, ①, 髙, ｱ (a single byte), a; then a lead byte without a trail byte, FD, FF.
  const std::string units[] = {"\x93\x8c", "\x81\x94", "\x87\x40", "\xfb\xfc", "\xb1", "a"};
  const std::string endings[] = {"", "\x82", "\x82\x0d", "\xfd", "\xff", "\x81\x7f", "b", "\xb1"};
  for (const std::size_t run : {15, 16, 17, 31, 32, 33, 63, 64, 65}) {
    for (const std::string& unit : units) {
      for (const std::string& ending : endings) {
        for (const std::size_t shift : {0, 1}) {
          std::string bytes(shift, 'c');
          for (std::size_t k = 0; k < run; ++k) bytes += unit;
          bytes += ending;
          std::string utf8;
          AppendCp932AsUtf8(bytes, utf8);
          EXPECT_EQ(utf8, Utf16ToUtf8(DecodeCp932(bytes))) << bytes.size();
        }
      }
    }
  }
}

// Each byte, and each byte before each trail, at the last places of a block of 64 bytes and the
// first of the next, amid kana, kanji and ASCII: a pair cut by the block's end, a lead byte that
// starts no pair, a trail byte that is none, and the kept marker.
TEST(Cp932AsUtf8, EveryByteAtABlocksEdgeIsTheDecodedText) {
  const std::string text =
      "\x93\x8c\xb1"
      "a\x82\xa0"
      "bc\x81\x94";  // 東ｱaあbc＃
  std::string filler;
  while (filler.size() < 140) filler += text;
  const auto convert = [](const std::string& bytes, int marker) {
    std::string utf8(Cp932AsUtf8Room(bytes.size()), '\0');
    utf8.resize(Cp932AsUtf8(bytes, utf8.data(), marker));
    return utf8;
  };
  for (int b = 0; b < 256; ++b) {
    for (const int trail : {-1, 0x00, 0x3F, 0x40, 0x7F, 0x80, 0xA0, 0xFC, 0xFD, 0xFF}) {
      for (std::size_t at = 60; at <= 66; ++at) {
        std::string bytes = filler;
        bytes[at] = static_cast<char>(b);
        if (trail >= 0) bytes[at + 1] = static_cast<char>(trail);
        const std::string expected = Utf16ToUtf8(DecodeCp932(bytes));
        ASSERT_EQ(convert(bytes, -1), expected) << b << ' ' << trail << ' ' << at;
        // The marker byte stays itself wherever decoding finds it alone.
        std::string kept;
        std::size_t from = 0;
        for (std::size_t cut; (cut = bytes.find('\xFF', from)) != std::string::npos;
             from = cut + 1) {
          kept += Utf16ToUtf8(DecodeCp932(bytes.substr(from, cut - from))) + '\xFF';
        }
        kept += Utf16ToUtf8(DecodeCp932(bytes.substr(from)));
        ASSERT_EQ(convert(bytes, 0xFF), kept) << b << ' ' << trail << ' ' << at;
      }
    }
  }
}

// Lines of several blocks that mix ASCII runs of every length, kana and pairs whose second byte
// may start a pair itself (a run of such bytes is read from its start), with now and then a lead
// byte before a byte that ends no pair, a byte that is no character, or the marker: wherever they
// fall in a block, the result is the decoded text.
TEST(Cp932AsUtf8, MixedTextIsTheDecodedTextWhereverItsPiecesFall) {
  const std::string pairs[] = {"\x88\x9f", "\x93\x8c", "\xe0\xe0", "\x81\x81", "\x82\xa0",
                               "\x90\x40", "\xea\xa4", "\x81\xfc", "\x95\x5c"};
  const std::string odd[] = {"\x81\x20", "\x82\x7f", "\xfd", "\x80", "\xa0", "\xff", "\x82"};
  std::uint32_t state = 12345;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % below;
  };
  const auto convert = [](const std::string& bytes, int marker) {
    std::string utf8(Cp932AsUtf8Room(bytes.size()), '\0');
    utf8.resize(Cp932AsUtf8(bytes, utf8.data(), marker));
    return utf8;
  };
  for (int line = 0; line < 3000; ++line) {
    std::string bytes;
    const std::size_t size = 80 + next(300);
    const bool with_odd = line % 3 == 0;
    while (bytes.size() < size) {
      switch (next(with_odd ? 5 : 4)) {
        case 0:
          bytes.append(next(40), static_cast<char>('0' + next(75)));
          break;
        case 1:
          bytes += static_cast<char>(0xA1 + next(63));  // kana
          break;
        case 4:
          bytes += odd[next(std::size(odd))];
          break;
        default:
          bytes += pairs[next(std::size(pairs))];
      }
    }
    ASSERT_EQ(convert(bytes, -1), Utf16ToUtf8(DecodeCp932(bytes))) << line;
    if (bytes.find('\xFF') == std::string::npos) {
      ASSERT_EQ(convert(bytes, 0xFF), Utf16ToUtf8(DecodeCp932(bytes))) << line;
    }
  }
}

TEST(Cp932AsUtf8, BytesThatAreNoCharacterAreReplacementCharacters) {
  for (const std::string bytes : {"a\xff",
                                  "\x82\x0d"
                                  "A",
                                  "ab\x82", "\x80\xa0\xfd", "0123456\x82"}) {
    std::string utf8;
    AppendCp932AsUtf8(bytes, utf8);
    EXPECT_EQ(utf8, Utf16ToUtf8(DecodeCp932(bytes))) << bytes.size();
  }
}

}  // namespace
}  // namespace mogurappa
