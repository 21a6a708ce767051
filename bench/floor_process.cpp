// SPDX-License-Identifier: MIT

// The whole-process floor of a generation run: a process of its own that does the run's file work
// and nothing else. It reads the CSV file in the reader's blocks, writes as many bytes as the
// events take to a new file beside the output, and swaps it in and removes the old one, as the
// run replaces tmp.txt.
//
//   mogurappa_floor_process CSV OUTPUT BYTES
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The reader's blocks (TextReader::kBlockSize), and about the run's writes.
constexpr std::size_t kReadBlock = 1 << 18;
constexpr std::size_t kBlock = 1 << 20;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CSV OUTPUT BYTES\n", argv[0]);
    return 2;
  }
  const std::string output = argv[2];
  std::size_t left = std::strtoull(argv[3], nullptr, 10);
  const auto block = std::make_unique<char[]>(kBlock);

  const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  while (::read(in, block.get(), kReadBlock) > 0) {
  }
  ::close(in);

  // The events' bytes are the run's to make; here a block of text stands in for them.
  std::memset(block.get(), 'x', kBlock);
  const std::string temporary = output + ".floor.part";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return 1;
  while (left > 0) {
    const std::size_t n = left < kBlock ? left : kBlock;
    if (!WriteAll(out, block.get(), n)) return 1;
    left -= n;
  }
  if (::close(out) != 0) return 1;
  struct stat st {};
  if (::lstat(output.c_str(), &st) == 0 &&
      ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, output.c_str(), RENAME_EXCHANGE) == 0) {
    ::unlink(temporary.c_str());
    return 0;
  }
  return ::rename(temporary.c_str(), output.c_str()) == 0 ? 0 : 1;
}
