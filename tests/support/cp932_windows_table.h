// SPDX-License-Identifier: MIT

// Windows' own table of code page 932 (tests/text/cp932-windows.txt, made without the C
// library's conversion): every byte sequence that is a character, the character, and whether
// Windows writes the character as these bytes.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace mogurappa::test_support {

struct Cp932WindowsEntry {
  std::string bytes;
  char16_t character;
  bool written;  // writing the character gives these bytes
};

inline std::vector<Cp932WindowsEntry> Cp932WindowsTable() {
  std::ifstream in(MOGURAPPA_CP932_WINDOWS_TABLE);
  if (!in) throw std::runtime_error("cannot read " MOGURAPPA_CP932_WINDOWS_TABLE);
  std::vector<Cp932WindowsEntry> table;
  std::string hex_bytes, hex_character, line;
  while (std::getline(in, line)) {
    const std::size_t space = line.find(' ');
    hex_bytes = line.substr(0, space);
    hex_character = line.substr(space + 1, 4);
    Cp932WindowsEntry entry;
    for (std::size_t i = 0; i < hex_bytes.size(); i += 2) {
      entry.bytes.push_back(static_cast<char>(std::stoul(hex_bytes.substr(i, 2), nullptr, 16)));
    }
    entry.character = static_cast<char16_t>(std::stoul(hex_character, nullptr, 16));
    entry.written = line.ends_with(" =");
    table.push_back(entry);
  }
  return table;
}

}  // namespace mogurappa::test_support
