// SPDX-License-Identifier: MIT

// How wide the vectors of the scan and the copies may be on this processor.
#pragma once

// Marks a function whose code may use the 256-bit vectors, and the bit instructions that come
// with them; it is called only where WidestVectors() is k256.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define MOGURAPPA_VECTORS_256 1
#define MOGURAPPA_TARGET_256 __attribute__((target("avx2,bmi,bmi2,popcnt")))
#endif

// Code of one width written once and compiled into the function of each: the callee takes its
// caller's instructions only where it is inlined.
#if defined(__GNUC__) || defined(__clang__)
#define MOGURAPPA_ALWAYS_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define MOGURAPPA_ALWAYS_INLINE __forceinline
#else
#define MOGURAPPA_ALWAYS_INLINE inline
#endif

namespace mogurappa {

enum class VectorWidth {
  k128,  // SSE2, which every x86-64 processor has
  k256,  // AVX2
};

// The widest the processor and the system allow. MOGURAPPA_VECTORS=128 in the environment asks
// for the narrower ones: the tests run once that way, so that both are checked on one machine.
//
// What the 256-bit vectors save of mogurappa-cli as a whole process, against the 128-bit ones on
// the same processor (an AMD EPYC, one core, medians of 21 interleaved pairs): W1 about 16 % from
// a code page 932 CSV file to code page 932, 9 % to UTF-8, 7 % from UTF-8 to code page 932 and
// 1 % from UTF-8 to UTF-8; the heavy W2 3 to 4 %, and about 1 % from UTF-8 to UTF-8. They stay
// for the first: the path the fast scan was built for gains more than a tenth of its time. With
// BMI2's bit gathering for the characters of three bytes (which comes with the wide tier) the
// UTF-8 lines of W1 gain about 13 % to code page 932 and 8 % to UTF-8.
VectorWidth WidestVectors();

}  // namespace mogurappa
