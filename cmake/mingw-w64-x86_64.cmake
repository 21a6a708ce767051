# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers: GCC 12's
# win32-threads ones have no std::thread). Programs run here under Wine, in a prefix inside the
# build folder, so ctest and test discovery work as on Windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MOGURAPPA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOGURAPPA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOGURAPPA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MOGURAPPA_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MOGURAPPA_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: the programs need no compiler DLLs beside them, under Wine or on Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# GoogleTest for Windows is built from Debian's sources with this compiler (see
# gtest-from-source/GTestConfig.cmake); Debian's own libgtest is for Linux.
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/gtest-from-source CACHE PATH
    "GoogleTest built from source for the cross build")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/mingw/wine-run CACHE FILEPATH
    "Runs a Windows program under Wine in the build folder's prefix")
