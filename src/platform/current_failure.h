// SPDX-License-Identifier: MIT

// What went wrong, in words for the user, for a failure caught by a command's catch-all.
#pragma once

#include <string>

namespace mogurappa {

// Call only inside a catch block: describes the exception being handled. May itself throw
// (it builds a string), so a caller that must not throw guards the call too.
std::u16string DescribeCurrentFailure();

}  // namespace mogurappa
