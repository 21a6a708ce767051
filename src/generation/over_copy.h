// SPDX-License-Identifier: MIT

// The assembler's one over-copy: literals and fields are a few bytes long as a rule, and one copy
// of a fixed size beats a call that looks at the size, so each is copied in a whole block of
// kOverCopy bytes where it is shorter. Every buffer they are copied from or into therefore has
// kOverCopy bytes of room after its end; a buffer with a room of its own checks it against this.
#pragma once

#include <cstddef>

namespace mogurappa {

inline constexpr std::size_t kOverCopy = 32;

// The template's literals take a smaller move: most are a few bytes between two placeholders, and
// a compiled template's step holds at most this many of them, a longer literal taking more
// steps. Its room is that of kOverCopy.
inline constexpr std::size_t kLiteralMove = 16;
static_assert(kLiteralMove <= kOverCopy);

}  // namespace mogurappa
