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
// the same processor (an AMD EPYC, two cores, medians of 21 interleaved pairs, the writer thread
// and BMI2's bit gathering for characters of three bytes included): W1 19 % from a code page 932
// CSV file to code page 932, 12 % to UTF-8, 15 % from UTF-8 to code page 932 and 8 % from UTF-8
// to UTF-8; the heavy W2 4 to 7 %. They stay: three of W1's lines gain more than a tenth.
VectorWidth WidestVectors();

}  // namespace mogurappa
