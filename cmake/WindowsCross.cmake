# SPDX-License-Identifier: MIT

# What a Windows build made here needs to find Qt for Windows, to run under Wine and to be packed:
# the compiler's runtime DLLs, the folders Wine looks in for DLLs, and Qt's Japanese translation
# beside the programs.

if(CMAKE_CROSSCOMPILING)
  # Qt for Windows is built once into a cache outside the checkout by scripts/windows-qt, which
  # prints its prefix; ./test and scripts/package-windows pass that in.
  set(MOGURAPPA_WINDOWS_QT "" CACHE PATH "Qt for Windows: the prefix scripts/windows-qt prints")
  if(MOGURAPPA_BUILD_GUI AND NOT MOGURAPPA_WINDOWS_QT)
    message(FATAL_ERROR "No Qt for Windows given: scripts/windows-qt builds it (once, into a cache "
                        "outside the checkout) and prints its prefix. Configure with "
                        "-DMOGURAPPA_WINDOWS_QT=\"$(scripts/windows-qt | tail -n 1)\"")
  endif()
  if(MOGURAPPA_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${MOGURAPPA_WINDOWS_QT})
    list(APPEND CMAKE_PREFIX_PATH ${MOGURAPPA_WINDOWS_QT})
    # moc, rcc and uic are the host's, of the same version.
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  endif()

  # libzip and expat (with Debian's zlib for mingw), which the spreadsheet reader links, are
  # built once into a cache beside Qt's by scripts/windows-libs, which prints their prefix.
  set(MOGURAPPA_WINDOWS_LIBS "" CACHE PATH "libzip and expat for Windows: the prefix scripts/windows-libs prints")
  if(NOT MOGURAPPA_WINDOWS_LIBS)
    message(FATAL_ERROR "No libzip and expat for Windows given: scripts/windows-libs builds them "
                        "(once, into a cache outside the checkout) and prints their prefix. "
                        "Configure with -DMOGURAPPA_WINDOWS_LIBS=\"$(scripts/windows-libs | tail -n 1)\"")
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH ${MOGURAPPA_WINDOWS_LIBS})
  list(APPEND CMAKE_PREFIX_PATH ${MOGURAPPA_WINDOWS_LIBS})

  # GoogleTest for Windows is built from Debian's sources with this compiler (see
  # gtest-from-source/GTestConfig.cmake); Debian's own libgtest is for Linux.
  set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/gtest-from-source CACHE PATH
      "GoogleTest built from source for the cross build")

  # Programs run here under Wine, in a prefix inside the build folder, so ctest and test
  # discovery work as on Windows.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/mingw/wine-run CACHE FILEPATH
      "Runs a Windows program under Wine in the build folder's prefix")
endif()

# The program and Qt's DLLs share one runtime (libstdc++, libgcc, winpthread) as DLLs: a static
# copy in the program beside Qt's would be a second C++ runtime in the same process.
set(MOGURAPPA_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
    message(FATAL_ERROR "The compiler has no ${dll} (${CMAKE_CXX_COMPILER})")
  endif()
  list(APPEND MOGURAPPA_MINGW_RUNTIME_DLLS "${_path}")
endforeach()

if(CMAKE_CROSSCOMPILING)
  # Wine's DLL search path for the programs of this build folder; wine-run reads it. Wine sees
  # the whole file system as drive Z:.
  set(_dirs "${MOGURAPPA_WINDOWS_LIBS}/bin")
  if(MOGURAPPA_BUILD_GUI)
    list(APPEND _dirs "${MOGURAPPA_WINDOWS_QT}/bin")
  endif()
  foreach(_dll IN LISTS MOGURAPPA_MINGW_RUNTIME_DLLS)
    get_filename_component(_dir "${_dll}" DIRECTORY)
    get_filename_component(_dir "${_dir}" REALPATH)
    list(APPEND _dirs "${_dir}")
  endforeach()
  list(REMOVE_DUPLICATES _dirs)
  set(_winepath)
  foreach(_dir IN LISTS _dirs)
    string(REPLACE "/" "\\" _dir "Z:${_dir}")
    list(APPEND _winepath "${_dir}")
  endforeach()
  list(JOIN _winepath ";" _winepath)
  file(WRITE ${CMAKE_BINARY_DIR}/wine-path "${_winepath}\n")
endif()

# The Japanese buttons of Qt's dialogs: where the program looks for them, a translations folder
# beside it.
find_file(MOGURAPPA_QTBASE_JA qtbase_ja.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH)
