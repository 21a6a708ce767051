// SPDX-License-Identifier: MIT
#include "spreadsheet/spreadsheet.h"

#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_io.h"
#include "platform/unicode.h"
#include "spreadsheet/sheet_rows.h"
#include "spreadsheet/zip_archive.h"

namespace mogurappa {
namespace sheet {

void AppendCellText(std::string& cell, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      cell += "\r\n";
    } else if (c == '\r') {
      cell += "\r\n";
      // The LF of a pair is taken together with its CR, so "a\r\nb" gives one break where "a\n\nb"
      // gives two. The look ahead sees only the text of this call.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cell.push_back(c);
    }
  }
}

}  // namespace sheet

namespace {

constexpr std::string_view kZip("PK\x03\x04", 4);
constexpr std::string_view kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kOdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";

SheetReading Failed(const std::filesystem::path& path, std::u16string_view reason) {
  SheetReading reading;
  reading.kind = SheetReading::Kind::kFailed;
  reading.reason = QuotedPath(path) + u"を読めません。" + std::u16string(reason);
  return reading;
}

// The file's own failure, which names it already, as a text file's would be.
SheetReading FileFailed(const InputFile& file) {
  SheetReading reading;
  reading.kind = SheetReading::Kind::kFailed;
  reading.reason = file.error();
  return reading;
}

// A compound file holds an encrypted workbook as its streams EncryptionInfo and
// EncryptedPackage, named in the directory; anything else of that kind is an old .xls or .doc.
bool HoldsEncryptedPackage(std::string_view bytes) {
  // The header fields read below, up to byte 51, lie inside these 512 bytes, so u16 and u32 need
  // no bounds check of their own.
  if (bytes.size() < 512) return false;
  const auto u16 = [&](std::size_t at) {
    // Little-endian. The step through unsigned char keeps a byte of 0x80 or more from being
    // sign-extended into the upper bits.
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  const auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at)) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  };
  const unsigned shift = u16(30);
  // The shift comes from the file, so it is bounded before it is used to compute a size.
  if (shift < 7 || shift > 16) return false;
  const std::size_t sector = std::size_t{1} << shift;
  // The header takes the place of one sector, hence the + 1: with shift 9 and a directory starting
  // at sector 1, the offset is (1 + 1) * 512 = 1024.
  const std::size_t directory = (static_cast<std::size_t>(u32(48)) + 1) * sector;
  if (directory >= bytes.size()) return false;
  const std::u16string_view wanted = u"EncryptedPackage";
  // Only the directory's first sector is searched, without following its chain: 4 entries of 128
  // bytes where a sector has 512.
  for (std::size_t entry = directory; entry + 128 <= bytes.size() && entry < directory + sector;
       entry += 128) {
    const unsigned size = u16(entry + 64);  // in bytes, with the ending NUL
    // For the 16 letters of the name this is 34 bytes. Comparing the length first rules out longer
    // names that merely begin the same way.
    if (size != (wanted.size() + 1) * 2) continue;
    bool same = true;
    for (std::size_t k = 0; k < wanted.size() && same; ++k) same = u16(entry + 2 * k) == wanted[k];
    if (same) return true;
  }
  return false;
}

}  // namespace

bool OpensAsSpreadsheet(std::string_view start) {
  // Old and encrypted files are accepted here too, so that ReadSpreadsheet can tell the user why
  // they are not read.
  return start.starts_with(kZip) || start.starts_with(kCompoundFile);
}

SheetReading ReadSpreadsheet(const std::filesystem::path& path, SheetRowSink& rows) {
  InputFile file;
  if (!file.Open(path)) return FileFailed(file);
  char head[8];
  std::size_t got = 0;
  // A read may give fewer bytes than asked for, so it is repeated until 8 are there or the file
  // ends. A shorter file just leaves a shorter start.
  while (got < sizeof head) {
    const std::ptrdiff_t n = file.Read(head + got, sizeof head - got);
    if (n < 0) return FileFailed(file);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  const std::string_view start(head, got);
  if (!OpensAsSpreadsheet(start)) return {};
  const bool compound = start.starts_with(kCompoundFile);

  // The file position is already past these bytes, so they begin the buffer and the loop below
  // appends the rest.
  std::string bytes(start);
  // The whole file stays in memory while it is read: room for just that, where its size is known
  // (a hint only: the file may change), rather than twice as much from growing.
  std::error_code unknown;
  const std::uintmax_t hint = std::filesystem::file_size(path, unknown);
  if (!unknown && hint < sheet::ZipArchive::kMostUnpacked) {
    // The extra byte leaves room for the last read, which finds the end: a 1000-byte file fills
    // 1000 of 1001, and the buffer need not grow for a read that gives 0.
    bytes.reserve(static_cast<std::size_t>(hint) + 1);
  }
  for (;;) {
    const std::size_t size = bytes.size();
    // Room is never 0, since a read of no bytes would look like the end of the file.
    const std::size_t room = bytes.capacity() > size ? bytes.capacity() - size : 1024 * 1024;
    bytes.resize(size + room);
    const std::ptrdiff_t n = file.Read(bytes.data() + size, room);
    if (n < 0) return FileFailed(file);
    bytes.resize(size + static_cast<std::size_t>(n));
    if (n == 0) break;
    // Checked against the bytes really read, because the size hint may be missing or out of date.
    if (bytes.size() > sheet::ZipArchive::kMostUnpacked) {
      return Failed(path, u"200 MB を超えるので、読みません。");
    }
  }
  file.Close();

  if (compound) {
    if (HoldsEncryptedPackage(bytes)) {
      return Failed(
          path, u"パスワードで保護されています。パスワードを外して保存してから指定してください。");
    }
    return Failed(
        path,
        u"古い形式（Excel 97-2003 の .xls など）のファイルです。.xlsx か CSVファイルとして"
        u"保存してから指定してください。");
  }
  sheet::ZipArchive archive;
  if (const std::optional<sheet::ReadFailure> failure = archive.Open(std::move(bytes))) {
    return Failed(path, failure->reason);
  }
  sheet::ReaderEnd end;
  SheetReading reading;
  if (archive.Has("xl/workbook.xml")) {
    end = sheet::ReadXlsx(archive, rows, reading.columns);
  } else if (archive.ReadSmall("mimetype", 256) == std::string(kOdsMimetype)) {
    end = sheet::ReadOds(archive, rows, reading.columns);
  } else {
    return Failed(path,
                  u"zip 形式のファイルですが、Excel ブック（.xlsx）でも OpenDocument "
                  u"スプレッドシート（.ods）でもありません。");
  }
  // A failure outranks the other endings. Rows read before it may already have reached the sink.
  if (end.failure) return Failed(path, end.failure->reason);
  if (end.unlisted) {
    reading.kind = SheetReading::Kind::kUnlistedFormat;
    reading.sheet = end.unlisted->sheet;
    reading.cell = Utf8ToUtf16(end.unlisted->cell);
    return reading;
  }
  reading.kind = end.stopped ? SheetReading::Kind::kStopped : SheetReading::Kind::kRead;
  return reading;
}

}  // namespace mogurappa
