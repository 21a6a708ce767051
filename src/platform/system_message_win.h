// SPDX-License-Identifier: MIT

// The system's own description of a Windows error code, in the user's language, for the
// descriptions that messages show.
#pragma once

#include <string>

namespace mogurappa {

// The text for GetLastError()'s code err, without the line break Windows ends it with.
std::u16string SystemErrorMessage(unsigned long err);

}  // namespace mogurappa
