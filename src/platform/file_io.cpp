#include "file_io.h"

#include "system_reason.h"
#include "unicode.h"

namespace mogurappa {

bool HasNul(const std::filesystem::path& path) {
  return path.native().find(std::filesystem::path::value_type{}) !=
         std::filesystem::path::string_type::npos;
}

std::u16string Describe(std::u16string_view what, const std::filesystem::path& path,
                        unsigned long code) {
  return QuotedPath(path) + std::u16string(what) + u"（" + SystemReason(code) + u"）";
}

}  // namespace mogurappa
