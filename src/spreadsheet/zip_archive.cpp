// SPDX-License-Identifier: MIT
#include "spreadsheet/zip_archive.h"

#include <zip.h>

#include <new>
#include <vector>

#include "platform/unicode.h"

namespace mogurappa::sheet {
namespace {

// Reads members of a zip archive held in memory through libzip, refusing damaged, encrypted and
// oversized ones. Open checks the sizes the entries declare, and Read counts the bytes that really
// come out, across all members read. Open and Share both go through OpenView, which gives each
// object its own libzip handle over the bytes in view_. Open must succeed before Read is called.
ReadFailure Damaged() { return {u"ファイルが壊れています（zip 形式として読めません）。"}; }
ReadFailure Encrypted() {
  return {u"パスワードで保護されています。パスワードを外して保存してから指定してください。"};
}
ReadFailure TooLarge() { return {u"展開すると 200 MB を超えるので、読みません。"}; }

}  // namespace

struct ZipArchive::Handle {
  zip_t* zip = nullptr;
  ~Handle() {
    if (zip != nullptr) zip_discard(zip);
  }
};

ZipArchive::ZipArchive() = default;
ZipArchive::~ZipArchive() = default;

bool ZipArchive::OpenView() {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the bytes with the caller: libzip reads them in place, so they must
  // outlive the handle.
  zip_source_t* source = zip_source_buffer_create(view_.data(), view_.size(), 0, &error);
  zip_error_fini(&error);
  if (source == nullptr) throw std::bad_alloc();
  zip_error_init(&error);
  zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (zip == nullptr) {
    // libzip takes over the source only when opening succeeds.
    zip_source_free(source);
    return false;
  }
  zip_ = std::make_unique<Handle>();
  zip_->zip = zip;
  return true;
}

std::unique_ptr<ZipArchive> ZipArchive::Share() const {
  auto shared = std::make_unique<ZipArchive>();
  // Only the view is copied, not the bytes, which stay with the archive that opened them. The
  // count is copied once, and the two then run separately.
  shared->view_ = view_;
  shared->unpacked_ = unpacked_;
  if (!shared->OpenView()) return nullptr;
  return shared;
}

std::optional<ReadFailure> ZipArchive::Open(std::string bytes) {
  bytes_ = std::move(bytes);
  // Set after the move, since the view must point into the string this object keeps.
  view_ = bytes_;
  if (!OpenView()) return Damaged();
  zip_t* zip = zip_->zip;
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  std::uint64_t total = 0;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t stat;
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &stat) != 0) return Damaged();
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      return Encrypted();
    }
    // Without both sizes the limits below could not be checked.
    if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE)) return Damaged();
    total += stat.size;
    if (total > kMostUnpacked) return TooLarge();
    // Dividing avoids an overflow that multiplying comp_size could cause. A member of 10485760
    // bytes gives 104857, so it is refused when packed to fewer bytes than that. One of exactly
    // kRatioFloor is exempt.
    if (stat.size > kRatioFloor && stat.size / kMostRatio > stat.comp_size) {
      return ReadFailure{u"中のファイル「" + Utf8ToUtf16(stat.name) +
                         u"」が 100 : 1 を超えて圧縮されているので、安全のため読みません。"};
    }
  }
  return std::nullopt;
}

bool ZipArchive::Has(const std::string& name) const {
  return zip_ && zip_name_locate(zip_->zip, name.c_str(), 0) >= 0;
}

std::optional<ReadFailure> ZipArchive::Read(const std::string& name,
                                            const std::function<bool(std::string_view)>& piece) {
  const zip_int64_t index = zip_name_locate(zip_->zip, name.c_str(), 0);
  if (index < 0) return ReadFailure{u"ファイルが壊れています（中に必要な部分がありません）。"};
  zip_file_t* file = zip_fopen_index(zip_->zip, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) {
    const int code = zip_error_code_zip(zip_get_error(zip_->zip));
    if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_WRONGPASSWD) {
      return Encrypted();
    }
    return Damaged();
  }
  std::vector<char> buffer(kPieceSize);
  std::optional<ReadFailure> failure;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer.data(), buffer.size());
    if (got < 0) {
      failure = Damaged();
      break;
    }
    if (got == 0) break;
    // Counted before the piece is handed over, so unpacked() already includes it when the piece
    // function asks, and a piece that crosses the limit is not delivered.
    unpacked_ += static_cast<std::uint64_t>(got);
    if (unpacked_ > kMostUnpacked) {
      failure = TooLarge();
      break;
    }
    // Stopping early is no failure, and leaving by break still closes the file.
    if (!piece(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) break;
  }
  zip_fclose(file);
  return failure;
}

std::optional<std::string> ZipArchive::ReadSmall(const std::string& name, std::size_t most) {
  if (!Has(name)) return std::nullopt;
  std::string all;
  bool fits = true;
  const std::optional<ReadFailure> failure = Read(name, [&](std::string_view bytes) {
    // Assigns and returns false in one step, which ends Read; exactly `most` bytes still fit.
    if (all.size() + bytes.size() > most) return fits = false;
    all += bytes;
    return true;
  });
  if (failure || !fits) return std::nullopt;
  return all;
}

}  // namespace mogurappa::sheet
