// SPDX-License-Identifier: MIT
#include "text/text_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/printing.h"
#include "support/temp_dir.h"
#include "support/utf16_file.h"
#include "text/cp932.h"

#ifndef _WIN32
#include <sys/stat.h>

#include "support/file_size_limit.h"
#endif

namespace mogurappa {
namespace {

using test_support::ReadBytes;
using test_support::TempDir;
using test_support::Utf16File;
using test_support::WriteBytes;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::u16string> ReadAllLines(const std::filesystem::path& path,
                                         const TextFormat& format = {}) {
  TextReader reader;
  EXPECT_TRUE(reader.Open(path));
  reader.SetFormat(format);
  std::vector<std::u16string> lines;
  std::u16string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_FALSE(reader.failed());
  return lines;
}

// The lines as ReadLineInPlace gives them, each checked for what it promises after its end.
std::vector<std::string> ReadAllInPlace(const std::filesystem::path& path,
                                        const TextFormat& format = {}) {
  TextReader reader;
  EXPECT_TRUE(reader.Open(path));
  reader.SetFormat(format);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.ReadLineInPlace(line)) {
    const char after = line.data()[line.size()];
    EXPECT_TRUE(after == '\n' || after == '\r' || after == '\0') << "after line " << lines.size();
    lines.emplace_back(line);
  }
  EXPECT_FALSE(reader.failed());
  return lines;
}

std::vector<std::u16string> Decoded(const std::vector<std::string>& lines) {
  std::vector<std::u16string> decoded;
  for (const std::string& line : lines) decoded.push_back(DecodeCp932(line));
  return decoded;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::u16string> lines;
};

class ReadTextLineEndings : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadTextLineEndings, CutsLinesAtCrLfLoneCrAndLoneLf) {
  TempDir dir;
  WriteBytes(dir / "in.txt", GetParam().bytes);
  EXPECT_EQ(ReadAllLines(dir / "in.txt"), GetParam().lines);
  EXPECT_EQ(Decoded(ReadAllInPlace(dir / "in.txt")), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ReadTextLineEndings,
    ::testing::Values(LineCase{"EmptyFileHasNoLines", "", {}},
                      LineCase{"LastLineWithoutEnding", "a\r\nb", {u"a", u"b"}},
                      LineCase{"FinalBreakGivesNoEmptyLine", "a\r\nb\r\n", {u"a", u"b"}},
                      LineCase{"LoneCrEndsALine", "a\rb\r", {u"a", u"b"}},
                      LineCase{"LoneLfEndsALine", "a\nb\n", {u"a", u"b"}},
                      LineCase{"LfCrIsTwoEndings", "a\n\rb", {u"a", u"", u"b"}},
                      // A Windows file with lines added by `echo >>`.
                      LineCase{"LfLinesAfterCrLfLines", "a\r\nb\nc\n", {u"a", u"b", u"c"}},
                      LineCase{"CrCrLfIsTwoLines", "a\r\r\nb", {u"a", u"", u"b"}},
                      LineCase{"EmptyLinesCount", "\r\n\r\nx\r\n\r\n", {u"", u"", u"x", u""}},
                      LineCase{"OnlyABreak", "\r\n", {u""}},
                      LineCase{"JapaneseDecoded", "\x82\xa0,\x81\x60\r\n", {u"あ,～"}}),
    test_support::CaseName());

// A file of the program's own, and the files of today's editors and spreadsheets: the file's
// encoding and line ends, found in the whole of it.
class ReadTextInItsFormat : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadTextInItsFormat, CutsAndDecodesTheLinesAsTheWholeFileSays) {
  TempDir dir;
  WriteBytes(dir / "in.txt", GetParam().bytes);
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir / "in.txt"));
  TextFormat format;
  ASSERT_TRUE(reader.ReadFormat(format));
  std::vector<std::u16string> lines;
  std::u16string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_FALSE(reader.failed());
  EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ReadTextInItsFormat,
    ::testing::Values(
        LineCase{"CodePage932WithCrLf", "\x82\xa0\r\nb\r\n", {u"あ", u"b"}},
        LineCase{"LfEndsLines", "a\nb\n\nc", {u"a", u"b", u"", u"c"}},
        LineCase{"MixedEndsEachEndALine", "a\nb\r\nc\rd\n", {u"a", u"b", u"c", u"d"}},
        LineCase{"CodePage932WithLf", "\x82\xa0\n\x81\x60\n", {u"あ", u"～"}},
        LineCase{"Utf8WithLf", "\xE6\x9D\xB1,\xE2\x91\xA0\n\xE9\xAB\x99\n", {u"東,①", u"髙"}},
        LineCase{"Utf8WithCrLf", "\xE5\x90\x8D\r\nx\r\n", {u"名", u"x"}},
        LineCase{"MarkIsNoPartOfTheFirstLine",
                 "\xEF\xBB\xBF"
                 "1\r\n2",
                 {u"1", u"2"}},
        LineCase{"MarkWithLf",
                 "\xEF\xBB\xBF"
                 "1\n2\n",
                 {u"1", u"2"}},
        LineCase{"MarkWithInvalidBytes",
                 "\xEF\xBB\xBF\xFF"
                 "a",
                 {u"\uFFFD"
                  u"a"}},
        LineCase{"ValidUtf8UpToTheLastLine", "\xE6\x9D\xB1\n\x93\x8c", {u"\u8B5A\uFF71", u"東"}},
        LineCase{"Utf8OfTwoByteCharacters",
                 "caf\xC3\xA9\nStra\xC3\x9F"
                 "e\n",
                 {u"café", u"Straße"}},
        LineCase{
            "Utf16LittleEndian", Utf16File(u"番\t名\r\n\U0001F600\n"), {u"番\t名", u"\U0001F600"}},
        LineCase{"Utf16BigEndianWithLoneCr", Utf16File(u"a\rb", true), {u"a", u"b"}},
        // Halves of pairs without their other half, and a byte left at the end.
        LineCase{"Utf16UnpairedSurrogates",
                 Utf16File(u"\xD800"
                           u"a\xDC00\nb\xD800") +
                     "\x7F",
                 {u"\uFFFDa\uFFFD", u"b\uFFFD\uFFFD"}}),
    test_support::CaseName());

TEST(TextReader, RewindGivesTheLinesAgainInAnotherFormat) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "\xC3\xA9\nb");
  TextReader reader;
  ASSERT_TRUE(reader.Open(dir / "in.txt"));
  std::u16string line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, u"ﾃｩ");
  ASSERT_TRUE(reader.Rewind());
  reader.SetFormat({TextFormat::Encoding::kUtf8, false});
  std::vector<std::u16string> lines;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_THAT(lines, ElementsAre(u"é", u"b"));
}

// A reader whose caller checks the lines for UTF-8 itself shows the watch nothing more: a
// character cut by the end of the block the watch saw last is the caller's to check, as are the
// bytes that are no UTF-8 in the next block, until the caller says a line was none.
TEST(TextReader, LeavesTheCheckForUtf8ToTheCallerWhenAsked) {
  TempDir dir;
  std::string bytes(TextReader::kBlockSize - 1, 'a');
  bytes += "\xE6\x9D\xB1\n\xFF\n";
  WriteBytes(dir / "in.txt", bytes);
  for (const bool checked : {false, true}) {
    TextReader reader;
    ASSERT_TRUE(reader.Open(dir / "in.txt"));
    EXPECT_EQ(reader.SkipMark(), std::nullopt);
    EXPECT_EQ(reader.watch().Format(std::nullopt).encoding, TextFormat::Encoding::kUtf8);
    if (checked) reader.CheckLinesForUtf8();
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.ReadLineInPlace(line)) lines.emplace_back(line);
    EXPECT_THAT(lines, ElementsAre(bytes.substr(0, bytes.size() - 3), "\xFF"));
    EXPECT_TRUE(reader.watch().finished());
    EXPECT_EQ(reader.watch().Format(std::nullopt).encoding,
              checked ? TextFormat::Encoding::kUtf8 : TextFormat::Encoding::kCp932);
    reader.LineNotUtf8();
    EXPECT_EQ(reader.watch().Format(std::nullopt).encoding, TextFormat::Encoding::kCp932);
  }
}

TEST(ReadTextLine, LinesAcrossBlockBoundariesStayWhole) {
  TempDir dir;
  const std::size_t block = TextReader::kBlockSize;
  struct Case {
    std::string bytes;
    std::vector<std::size_t> lengths;
  };
  const Case cases[] = {
      // LF as the last byte of a block, and as the first, in a file without CR.
      {std::string(block - 1, 'a') + "\nb", {block - 1, 1}},
      {std::string(block, 'a') + "\nb\n", {block, 1}},
      {std::string(2 * block + 5, 'c') + "\n", {2 * block + 5}},
      // LF as the first byte of a block after a CR LF at the end of the one before.
      {std::string(block - 2, 'a') + "\r\n\nb", {block - 2, 0, 1}},
      // CR as the last byte of a block, its LF the first of the next.
      {std::string(block - 1, 'a') + "\r\nb", {block - 1, 1}},
      // CR as the last byte of a block, a lone CR.
      {std::string(block - 1, 'a') + "\rb", {block - 1, 1}},
      // A line longer than two blocks.
      {std::string(2 * block + 5, 'c') + "\r\n", {2 * block + 5}},
      // CR as the very last byte of the file, at a block boundary.
      {std::string(block - 1, 'a') + "\r", {block - 1}},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "in.txt", c.bytes);
    std::vector<std::size_t> lengths;
    for (const auto& line : ReadAllLines(dir / "in.txt")) {
      lengths.push_back(line.size());
    }
    EXPECT_EQ(lengths, c.lengths);
    lengths.clear();
    for (const auto& line : ReadAllInPlace(dir / "in.txt")) {
      lengths.push_back(line.size());
    }
    EXPECT_EQ(lengths, c.lengths);
  }
}

TEST(TextReader, SkipsOnlyAByteOrderMarkAtTheStart) {
  using Encoding = TextFormat::Encoding;
  struct Case {
    std::string bytes;
    std::optional<Encoding> mark;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF"
       "a\r\nb",
       Encoding::kUtf8,
       {"a", "b"}},
      {"\xEF\xBB\xBF", Encoding::kUtf8, {}},
      {"\xEF\xBB\xBF\r\n", Encoding::kUtf8, {""}},
      {"\xEF\xBB", std::nullopt, {"\xEF\xBB"}},
      {"a\xEF\xBB\xBF", std::nullopt, {"a\xEF\xBB\xBF"}},
      {"", std::nullopt, {}},
      // UTF-16 comes as UTF-8.
      {Utf16File(u"é\n"), Encoding::kUtf16Le, {"\xC3\xA9"}},
      {"\xFE\xFF", Encoding::kUtf16Be, {}},
      {"\xFF", std::nullopt, {"\xFF"}},
      {"a\xFF\xFE", std::nullopt, {"a\xFF\xFE"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteBytes(dir / "in.txt", c.bytes);
    TextReader reader;
    ASSERT_TRUE(reader.Open(dir / "in.txt"));
    EXPECT_EQ(reader.SkipMark(), c.mark) << c.bytes;
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.ReadLineInPlace(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

// A UTF-16 file is read in pieces of its own: a pair of surrogates, a CR LF or a code unit may
// lie across two of them.
TEST(TextReader, Utf16AcrossPiecesStaysWhole) {
  TempDir dir;
  // The longest lines are about a block of UTF-8 each, so the pieces end at many places.
  for (const std::size_t units : {TextReader::kBlockSize / 3 - 3, TextReader::kBlockSize / 3 - 2,
                                  TextReader::kBlockSize / 3 - 1, TextReader::kBlockSize / 2}) {
    std::u16string text(units, u'あ');
    text += u"\U0001F600\r\nb\r";
    text += std::u16string(units, u'x');
    text += u"\n\U0001F600";
    WriteBytes(dir / "in.txt", Utf16File(text));
    TextReader reader;
    ASSERT_TRUE(reader.Open(dir / "in.txt"));
    TextFormat format;
    ASSERT_TRUE(reader.ReadFormat(format));
    EXPECT_EQ(format, (TextFormat{TextFormat::Encoding::kUtf16Le, true}));
    std::vector<std::u16string> lines;
    std::u16string line;
    while (reader.ReadLine(line)) lines.push_back(line);
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(lines,
              (std::vector<std::u16string>{std::u16string(units, u'あ') + u"\U0001F600", u"b",
                                           std::u16string(units, u'x'), u"\U0001F600"}))
        << units;
  }
}

TEST(TextReader, OpensOnlyRegularFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const char* name : {"folder", "fifo", "missing"}) {
#else
  // Devices and pipes on Windows have tests of their own.
  for (const char* name : {"folder", "missing"}) {
#endif
    TextReader reader;
    EXPECT_FALSE(reader.Open(dir / name)) << name;
    EXPECT_TRUE(reader.failed()) << name;
    EXPECT_THAT(reader.error(), ::testing::Not(IsEmpty())) << name;
  }
}

TEST(FileNames, ANameWithANulNamesNoFile) {
  // Cut at the NUL, the name would be that of the file beside it.
  TempDir dir;
  WriteBytes(dir / "data.csv", "x");
  std::filesystem::path with_nul = dir / "data.csv";
  with_nul += std::filesystem::path::string_type(1, 0);
  with_nul += "more";
  EXPECT_FALSE(IsRegularFile(with_nul));
  TextReader reader;
  EXPECT_FALSE(reader.Open(with_nul));
  FileReplacement out(with_nul);
  EXPECT_FALSE(out.Begin());
  EXPECT_FALSE(out.Commit(FileReplacement::Durability::kSyncFirst));
  EXPECT_THAT(dir.Entries(), ElementsAre("data.csv"));
  EXPECT_EQ(ReadBytes(dir / "data.csv"), "x");
}

// Both ways of committing: durable (fsync and rename), and the quick one, which swaps the names
// where it can.
class FileReplacementCommit : public ::testing::TestWithParam<FileReplacement::Durability> {};

INSTANTIATE_TEST_SUITE_P(Commit, FileReplacementCommit,
                         ::testing::Values(FileReplacement::Durability::kSyncFirst,
                                           FileReplacement::Durability::kNoSync),
                         [](const auto& info) {
                           return info.param == FileReplacement::Durability::kSyncFirst
                                      ? "SyncFirst"
                                      : "NoSync";
                         });

TEST_P(FileReplacementCommit, ReplacesTheWholeFileAndLeavesNothingElse) {
  TempDir dir;
  WriteBytes(dir / "tmp.txt", "old content that is longer than the new one");
  FileReplacement out(dir / "tmp.txt");
  ASSERT_TRUE(out.Begin());
  EXPECT_TRUE(out.WriteTextLine(u"あ"));
  EXPECT_TRUE(out.Write("x"));
  EXPECT_TRUE(out.WriteTextLine(u""));
  // Until the commit the old file is untouched.
  EXPECT_EQ(ReadBytes(dir / "tmp.txt"), "old content that is longer than the new one");
  ASSERT_TRUE(out.Commit(GetParam()));
  EXPECT_EQ(ReadBytes(dir / "tmp.txt"), "\x82\xa0\r\nx\r\n");
  EXPECT_THAT(dir.Entries(), ElementsAre("tmp.txt"));
}

TEST(FileReplacement, LargeWritesArriveInOrder) {
  TempDir dir;
  FileReplacement out(dir / "big.txt");
  ASSERT_TRUE(out.Begin());
  const std::string big(FileReplacement::kBufferSize + 17, 'z');
  std::u16string long_line(FileReplacement::kBufferSize, u'あ');
  EXPECT_TRUE(out.Write("head"));
  EXPECT_TRUE(out.Write(big));
  EXPECT_TRUE(out.WriteTextLine(long_line));
  EXPECT_TRUE(out.Write("tail"));
  ASSERT_TRUE(out.Commit(FileReplacement::Durability::kNoSync));
  std::string expected = "head" + big;
  for (std::size_t i = 0; i < long_line.size(); ++i) expected += "\x82\xa0";
  expected += "\r\ntail";
  EXPECT_EQ(ReadBytes(dir / "big.txt"), expected);
}

TEST(FileReplacement, AnAbandonedReplacementLeavesTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "tmp.txt", "old");
  {
    FileReplacement out(dir / "tmp.txt");
    ASSERT_TRUE(out.Begin());
    out.WriteTextLine(u"new");
  }
  EXPECT_EQ(ReadBytes(dir / "tmp.txt"), "old");
  EXPECT_THAT(dir.Entries(), ElementsAre("tmp.txt"));
}

TEST_P(FileReplacementCommit, FailuresKeepTheTargetAndLeaveNoTemporaryFile) {
  TempDir dir;
  // A folder where the file should go: the rename fails at the very end.
  std::filesystem::create_directory(dir / "tmp.txt");
  WriteBytes(dir / "tmp.txt" / "inside", "kept");
  // A regular file where the folder should be: nothing can be created.
  WriteBytes(dir / "plain", "plain file");

  for (const auto& target : {dir / "tmp.txt", dir / "plain" / "tmp.txt", dir / "none" / "x.txt"}) {
    FileReplacement out(target);
    out.Begin();
    out.WriteTextLine(u"data");
    EXPECT_FALSE(out.Commit(GetParam())) << target;
    EXPECT_TRUE(out.failed()) << target;
    EXPECT_THAT(out.error(), ::testing::Not(IsEmpty())) << target;
  }
  EXPECT_THAT(dir.Entries(), ElementsAre("plain", "tmp.txt"));
  EXPECT_EQ(ReadBytes(dir / "plain"), "plain file");
  EXPECT_EQ(ReadBytes(dir / "tmp.txt" / "inside"), "kept");
}

#ifndef _WIN32
TEST_P(FileReplacementCommit, KeepsTheOldFilesPermissionsAndTheLinkToIt) {
  TempDir dir;
  WriteBytes(dir / "real.mgp", "old");
  std::filesystem::permissions(dir / "real.mgp", std::filesystem::perms(0640));
  std::filesystem::create_symlink("real.mgp", dir / "link.mgp");
  FileReplacement out(dir / "link.mgp");
  ASSERT_TRUE(out.Begin());
  out.Write("new");
  ASSERT_TRUE(out.Commit(GetParam()));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.mgp"));
  EXPECT_EQ(ReadBytes(dir / "real.mgp"), "new");
  EXPECT_EQ(std::filesystem::status(dir / "real.mgp").permissions(), std::filesystem::perms(0640));
  EXPECT_THAT(dir.Entries(), ElementsAre("link.mgp", "real.mgp"));
}

TEST(FileReplacement, ADiskThatFillsMidwayKeepsTheOldFile) {
  TempDir dir;
  WriteBytes(dir / "tmp.txt", "old");
  EXPECT_TRUE(test_support::RunWithFileSizeLimit(4096, [&] {
    FileReplacement out(dir / "tmp.txt");
    bool ok = out.Begin();
    for (int i = 0; ok && i < 1000; ++i) ok = out.Write(std::string(4000, 'x'));
    ok = ok && out.Commit(FileReplacement::Durability::kNoSync);
    return !ok && !out.error().empty();
  })) << "the failure was not reported";
  EXPECT_EQ(ReadBytes(dir / "tmp.txt"), "old");
  EXPECT_THAT(dir.Entries(), ElementsAre("tmp.txt"));
}
#endif

}  // namespace
}  // namespace mogurappa
