# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads compilers: GCC 12's
# win32-threads ones have no std::thread). Programs run here under Wine, in a prefix inside the
# build folder, so ctest and test discovery work as on Windows.
# The window needs Qt for Windows: scripts/windows-qt builds it into a cache outside the checkout,
# and this file finds it there (or in MOGURAPPA_WINDOWS_QT).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MOGURAPPA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MOGURAPPA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MOGURAPPA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MOGURAPPA_MINGW_TRIPLE}-windres)

if(NOT MOGURAPPA_WINDOWS_QT)
  execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-qt --print
                  OUTPUT_VARIABLE _qt OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _result)
  if(_result EQUAL 0 AND EXISTS "${_qt}/.complete")
    set(MOGURAPPA_WINDOWS_QT "${_qt}" CACHE PATH "Qt for Windows built by scripts/windows-qt")
  endif()
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${MOGURAPPA_MINGW_TRIPLE} ${MOGURAPPA_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(MOGURAPPA_WINDOWS_QT)
  list(APPEND CMAKE_PREFIX_PATH ${MOGURAPPA_WINDOWS_QT})
  # moc, rcc and uic are the host's, of the same version.
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# GoogleTest for Windows is built from Debian's sources with this compiler (see
# gtest-from-source/GTestConfig.cmake); Debian's own libgtest is for Linux.
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/gtest-from-source CACHE PATH
    "GoogleTest built from source for the cross build")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/mingw/wine-run CACHE FILEPATH
    "Runs a Windows program under Wine in the build folder's prefix")
