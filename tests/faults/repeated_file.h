// SPDX-License-Identifier: MIT

// Files of extreme size made of one pattern repeated, written without holding them in memory.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

namespace mogurappa::test_support {

// Text of head, then pattern `count` times, then tail, without holding it all in memory.
struct Repeated {
  std::string head;
  std::string pattern;
  std::size_t count;
  std::string tail;

  std::size_t size() const { return head.size() + pattern.size() * count + tail.size(); }
  char at(std::size_t i) const {
    if (i < head.size()) return head[i];
    i -= head.size();
    if (i < pattern.size() * count) return pattern[i % pattern.size()];
    return tail[i - pattern.size() * count];
  }
};

inline void WriteRepeated(const std::filesystem::path& path, const Repeated& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::string block;
  const std::size_t per_block = (1 << 20) / text.pattern.size();
  for (std::size_t i = 0; i < per_block; ++i) block += text.pattern;
  std::fwrite(text.head.data(), 1, text.head.size(), file);
  for (std::size_t done = 0; done < text.count; done += per_block) {
    const std::size_t n = std::min(per_block, text.count - done);
    std::fwrite(block.data(), 1, n * text.pattern.size(), file);
  }
  std::fwrite(text.tail.data(), 1, text.tail.size(), file);
  ASSERT_EQ(std::fclose(file), 0);
}

}  // namespace mogurappa::test_support
