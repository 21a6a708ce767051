# SPDX-License-Identifier: MIT

# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers: GCC 12's
# win32-threads ones have no std::thread). CMake reads a toolchain file again for every check it
# compiles, so this one only sets variables. Where Qt for Windows is, how the programs run under
# Wine and which GoogleTest they link are the project's (cmake/WindowsCross.cmake).
# scripts/windows-qt builds Qt for Windows with this file too, and its lines other than comments
# are part of that cache's key: a change to them builds Qt again (25-30 minutes on 2 cores).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
