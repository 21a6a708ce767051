// SPDX-License-Identifier: MIT
#include "temp_dir.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "platform/unicode.h"

namespace mogurappa::test_support {

// A TempDir creates its folder on construction and deletes the whole tree on destruction, where
// errors go into an error_code because a destructor must not throw. ReadBytes and WriteBytes
// handle whole files in binary mode, so line ends stay as they are, and they throw on failure.
std::u16string PathText(const std::filesystem::path& path) { return DisplayPath(path); }

TempDir::TempDir() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() /
        ("mogurappa-test-" + std::to_string(random()) + std::to_string(random()));
    // False means the name is already taken, so another is tried; other failures throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken the write permission away; give it back so that all can go.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) {
      // The permissions come back before the iterator steps on, because that step opens this
      // folder.
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    }
  }
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Through the stream's buffer in one go: the runs' outputs are megabytes, which a character at
  // a time through the stream's iterators takes seconds for under the sanitizers.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // This also catches a failed open, after which the write does nothing.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace mogurappa::test_support
