// SPDX-License-Identifier: MIT

// Conversion between UTF-16 text in memory and code page 932 bytes on disk, the one code page
// every file of the program uses on every platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mogurappa {

// Bytes that are not valid code page 932 become U+FFFD, one per offending byte, so a damaged
// file still loads and the damage stays visible.
std::u16string DecodeCp932(std::string_view bytes);
void AppendDecodedCp932(std::string_view bytes, std::u16string& out);

// Characters that code page 932 cannot hold are written as "?" (a surrogate pair counts as one
// character), as the system's own conversion does.
std::string EncodeCp932(std::u16string_view text);
// The same, with `lost` written for each character that is lost, so that a caller can find them
// again (a byte that is never part of code page 932 text, such as 0xFF); returns how many.
std::size_t AppendEncodedCp932(std::u16string_view text, std::string& out, char lost = '?');

// How the conversions from UTF-8 below read a character of three bytes: kBitGather with BMI2's bit
// gathering, in one instruction, for a caller that has found BMI2 on the processor (elsewhere
// than x86 it reads as kShifts does).
enum class ThreeByteReading { kShifts, kBitGather };

// UTF-8 bytes in code page 932: the same as AppendEncodedCp932(Utf8ToUtf16(utf8), out, lost),
// through a table, for a CSV saved in UTF-8. Bytes that are no valid UTF-8 set *valid_utf8 to
// false, where it is given: the conversion looks at every byte anyway, so a reader need not check
// them again for the file's format. *extra_singles becomes true, where it is given, where a
// character became one of the five single bytes of cp932_extra_singles.h (U+F8F3 among them,
// whose byte is 0xFF): every other byte written, but `lost`, comes back unchanged when decoded
// and encoded again.
std::size_t AppendUtf8AsCp932(std::string_view utf8, std::string& out, char lost = '?',
                              bool* valid_utf8 = nullptr,
                              ThreeByteReading reading = ThreeByteReading::kShifts,
                              bool* extra_singles = nullptr);
// UTF-8 bytes as the UTF-8 of the code page 932 text they become, in one pass: the bytes that
// Cp932AsUtf8 makes of AppendUtf8AsCp932's, `lost` (a byte that is never part of UTF-8, such as
// 0xFF) written as it is for each character that is lost; returns how many. A CSV in UTF-8 for
// UTF-8 output: most characters come through as they are, the look-alikes as the characters
// they stand for.
std::size_t AppendUtf8AsCp932Utf8(std::string_view utf8, std::string& out, char lost);
// The same into a buffer of at least Utf8AsCp932Utf8Room(utf8.size()) bytes, unfilled: a character
// of two bytes may become one of three (the look-alike U+00A2 does), and the copies store four
// and sixteen bytes at a time. Returns the bytes written; lost_count grows by the characters lost,
// and valid_utf8 becomes false where bytes are no valid UTF-8 (as for AppendUtf8AsCp932).
constexpr std::size_t Utf8AsCp932Utf8Room(std::size_t bytes) { return 2 * bytes + 16; }
std::size_t Utf8AsCp932Utf8(std::string_view utf8, char* out, char lost, std::size_t& lost_count,
                            bool& valid_utf8, ThreeByteReading reading = ThreeByteReading::kShifts);

// The characters of the text that code page 932 cannot hold (a surrogate pair is one), each once,
// in the order they first appear; at most `most` of them.
std::vector<std::u16string> LostInCp932(std::u16string_view text, std::size_t most);

// Code page 932 bytes as UTF-8, character for character, for a file that holds exactly what the
// code page 932 file would hold. Bytes that are no character become U+FFFD, as when decoding.
void AppendCp932AsUtf8(std::string_view bytes, std::string& out);
// The same into a buffer of at least Cp932AsUtf8Room(bytes.size()) bytes, for a caller that
// converts piece after piece into one buffer; returns the bytes written. No character grows to
// more than three bytes, and each may be stored as three. A marker byte that is never part of
// code page 932 text (0xFF, say) is kept as it is, where it would otherwise be U+FFFD.
constexpr std::size_t Cp932AsUtf8Room(std::size_t bytes) { return 3 * bytes + 3; }
std::size_t Cp932AsUtf8(std::string_view bytes, char* out, int kept_marker = -1);

}  // namespace mogurappa
