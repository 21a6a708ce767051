// SPDX-License-Identifier: MIT

// The fields of a CSV line and what each holds, read from its code page 932 bytes without
// decoding them: the delimiter and "#" are below kLowestSecondByte (cp932_passthrough.h), so they
// are never the second byte of a character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "generation/vector_width.h"

namespace mogurappa {

enum : std::uint8_t {
  kFieldHasHash = 1,          // a "#" is in the field
  kFieldNeedsConversion = 2,  // some bytes do not come back unchanged from decoding and encoding
};

struct ScannedField {
  std::uint32_t begin;
  std::uint32_t end;
  std::uint8_t flags;
};

// Grows without zeroing what it adds: the block scan makes room for a block's fields before it
// knows how many there are, and then writes every one it keeps.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using ScannedFields = std::vector<ScannedField, UninitializedAllocator<ScannedField>>;

class FieldScanner {
 public:
  // Zero bytes that must follow the line in memory.
  static constexpr std::size_t kSlack = 64;

  // delimiter: a byte below kLowestSecondByte that is a character of its own, or -1 for none.
  explicit FieldScanner(int delimiter, VectorWidth width = WidestVectors());

  // The fields in order, and both ways of scanning give the same result.
  void Scan(const unsigned char* line, std::size_t size, ScannedFields& fields) const;
  // One character after the other.
  void ScanBytewise(const unsigned char* line, std::size_t size, ScannedFields& fields) const;
  // 64 bytes at a time, in vectors of the width given, where the processor allows it and the code
  // page has the usual layout. A line with anything to convert is scanned again one character after
  // the other: in most files no line has, and the blocks then need to look for nothing else.
  bool blocks() const { return blocks_; }
  void ScanBlocks(const unsigned char* line, std::size_t size, ScannedFields& fields) const;

 private:
  int delimiter_;
  VectorWidth width_;
  bool blocks_ = false;
  std::uint8_t byte_class_[256];
};

}  // namespace mogurappa
