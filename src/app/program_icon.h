// SPDX-License-Identifier: MIT

// The program's icon for its windows.
#pragma once

#include <QIcon>
#include <array>

namespace mogurappa {

// Every size the icon is drawn at, so the title bar, the taskbar and the task switcher each take
// a drawing made for their size instead of a scaled 32 px one.
inline constexpr std::array<int, 7> kProgramIconSizes = {16, 24, 32, 48, 64, 128, 256};

QIcon ProgramIcon();

}  // namespace mogurappa
