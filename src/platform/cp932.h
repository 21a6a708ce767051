// Conversion between UTF-16 text in memory and code page 932 bytes on disk, the one code page
// every file of the program uses on every platform.
#pragma once

#include <string>
#include <string_view>

namespace mogurappa {

// Bytes that are not valid code page 932 become U+FFFD, one per offending byte, so a damaged
// file still loads and the damage stays visible.
std::u16string DecodeCp932(std::string_view bytes);
void AppendDecodedCp932(std::string_view bytes, std::u16string& out);

// Characters that code page 932 cannot hold are written as "?" (a surrogate pair counts as one
// character), as the system's own conversion does.
std::string EncodeCp932(std::u16string_view text);
void AppendEncodedCp932(std::u16string_view text, std::string& out);

}  // namespace mogurappa
