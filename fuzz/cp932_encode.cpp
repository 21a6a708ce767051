// Arbitrary UTF-16 text, lone surrogates included, written as code page 932: the bytes are those
// of its characters one by one (a surrogate pair is one character, which code page 932 cannot
// hold), each character is "?" or one or two bytes that read back as one character.
#include <cstdint>
#include <string>

#include "check.h"
#include "fuzz_text.h"
#include "platform/cp932.h"

namespace {

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::u16string text = mogurappa::fuzz::ConsumeText(provider, size);
  std::string expected;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1])) {
      expected += '?';
      ++i;
      continue;
    }
    const std::string one = mogurappa::EncodeCp932(std::u16string(1, text[i]));
    FUZZ_CHECK(one.size() == 1 || one.size() == 2);
    if (one != "?") FUZZ_CHECK(mogurappa::DecodeCp932(one).size() == 1);
    if (IsHigh(text[i]) || IsLow(text[i])) FUZZ_CHECK(one == "?");
    expected += one;
  }
  FUZZ_CHECK(mogurappa::EncodeCp932(text) == expected);
  std::string appended = "kept";
  mogurappa::AppendEncodedCp932(text, appended);
  FUZZ_CHECK(appended == "kept" + expected);
  return 0;
}
