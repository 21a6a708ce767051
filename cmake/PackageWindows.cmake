# SPDX-License-Identifier: MIT

# Makes the zip a Windows user unpacks and runs (cmake -P, from the windows_zip target):
# the programs, the DLLs they and their Qt plugins load (found by reading their imports), Qt's
# Japanese translation and the program's own, and the licence texts of everything shipped with where its source is.
# The folder it zips stays beside the zip: the installer carries the same files.
# Input variables: PROGRAMS (the executables, the window program first), QT_PREFIX, LIBS_PREFIX
# (libzip, expat and zlib, from scripts/windows-libs), RUNTIME_DLLS,
# QTBASE_JA, MOGURAPPA_JA, OBJDUMP, STRIP, VERSION, SOURCE_DIR, OUT.
cmake_minimum_required(VERSION 3.25)
foreach(var PROGRAMS QT_PREFIX LIBS_PREFIX RUNTIME_DLLS QTBASE_JA MOGURAPPA_JA OBJDUMP STRIP VERSION SOURCE_DIR OUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "PackageWindows.cmake: ${var} is not set")
  endif()
endforeach()

set(name mogurappa-${VERSION}-windows-x64)
get_filename_component(out_dir "${OUT}" DIRECTORY)
set(stage "${out_dir}/${name}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")

# The plugins Qt loads on Windows for this program: the platform and the Windows 10/11 look.
# Images are PNG only, which QtGui reads itself.
set(plugins platforms/qwindows.dll styles/qwindowsvistastyle.dll)

set(runtime_dirs)
foreach(dll IN LISTS RUNTIME_DLLS)
  get_filename_component(dir "${dll}" DIRECTORY)
  get_filename_component(dir "${dir}" REALPATH)
  list(APPEND runtime_dirs "${dir}")
endforeach()

list(GET PROGRAMS 0 EXE)
set(roots ${PROGRAMS})
foreach(plugin IN LISTS plugins)
  list(APPEND roots "${QT_PREFIX}/plugins/${plugin}")
  get_filename_component(sub "${plugin}" DIRECTORY)
  file(COPY "${QT_PREFIX}/plugins/${plugin}" DESTINATION "${stage}/${sub}")
endforeach()
file(COPY ${PROGRAMS} DESTINATION "${stage}")

# The DLLs that the program and the plugins import, and theirs in turn, that lie in Qt's or the
# compiler's folders; everything else (kernel32, user32, the C runtime of Windows) comes with
# Windows. Windows matches DLL names without regard to case, and so does this.
set(known)
foreach(dir "${QT_PREFIX}/bin" "${LIBS_PREFIX}/bin" ${runtime_dirs})
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(base "${dll}" NAME)
    string(TOLOWER "${base}" lower)
    if(NOT DEFINED "known_${lower}")
      get_filename_component(real "${dll}" REALPATH)
      set("known_${lower}" "${real}")
    endif()
  endforeach()
endforeach()
set(shipped)
set(pending ${roots})
set(seen)
while(pending)
  list(POP_FRONT pending binary)
  execute_process(COMMAND "${OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "PackageWindows.cmake: ${OBJDUMP} cannot read ${binary}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: " "" dll_name "${import}")
    string(STRIP "${dll_name}" dll_name)
    string(TOLOWER "${dll_name}" lower)
    if(lower IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${lower}")
    if(DEFINED "known_${lower}")
      list(APPEND shipped "${known_${lower}}")
      list(APPEND pending "${known_${lower}}")
    elseif(lower MATCHES "^(qt6|libstdc|libgcc|libwinpthread)")
      message(FATAL_ERROR "PackageWindows.cmake: ${binary} needs ${dll_name}, which was not found")
    endif()
  endforeach()
endwhile()
if(NOT "qt6widgets.dll" IN_LIST seen)
  message(FATAL_ERROR "PackageWindows.cmake: the imports of ${EXE} name no Qt6Widgets.dll")
endif()
foreach(dll IN LISTS shipped)
  file(COPY "${dll}" DESTINATION "${stage}")
endforeach()

# A user runs the program, not a debugger: the debugging information and the symbol tables (most
# of Qt's, libstdc++'s and the program's size) stay out. What Windows links by stays: the export
# and import tables, which are no symbols to strip.
file(GLOB_RECURSE binaries "${stage}/*.exe" "${stage}/*.dll")
foreach(binary IN LISTS binaries)
  execute_process(COMMAND "${STRIP}" --strip-unneeded "${binary}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "PackageWindows.cmake: ${STRIP} failed on ${binary}")
  endif()
endforeach()

file(COPY "${QTBASE_JA}" "${MOGURAPPA_JA}" DESTINATION "${stage}/translations")

# Licences: the program's own (MIT); Qt under the LGPL 3 (which builds on the GPL 3) and the
# notices of the code it bundles; the GCC runtime under the GPL 3 with its runtime exception;
# winpthreads (expat).
set(lic "${stage}/licenses")
file(MAKE_DIRECTORY "${lic}/mogurappa" "${lic}/qt" "${lic}/gcc-runtime" "${lic}/mingw-w64"
     "${lic}/libzip" "${lic}/expat" "${lic}/zlib")
# The notice and the licence text of Debian's copyright file, as the licence's own text reads.
file(READ "${SOURCE_DIR}/packaging/copyright" copyright)
string(REGEX MATCH "\nCopyright: ([^\n]+)" _ "${copyright}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX MATCH "\nLicense: MIT\n((  *[^\n]*\n)+)" _ "${copyright}\n")
set(mit "${CMAKE_MATCH_1}")
if(holder STREQUAL "" OR mit STREQUAL "")
  message(FATAL_ERROR "PackageWindows.cmake: packaging/copyright has no MIT licence text")
endif()
string(REGEX REPLACE "(^|\n) \\.\n" "\\1\n" mit "${mit}")
string(REGEX REPLACE "(^|\n) " "\\1" mit "${mit}")
file(WRITE "${lic}/mogurappa/LICENSE.txt" "mogurappa\n\nCopyright ${holder}\n\n${mit}")
file(GLOB qt_texts "${QT_PREFIX}/licenses/*.txt")
list(FILTER qt_texts EXCLUDE REGEX "(LicenseRef-Qt-Commercial|GFDL|SOURCE-VERSION|debian-copyright)")
file(COPY ${qt_texts} DESTINATION "${lic}/qt")
file(COPY_FILE "${QT_PREFIX}/licenses/debian-copyright.txt" "${lic}/qt/copyright.txt")
file(COPY_FILE /usr/share/doc/gcc-mingw-w64-base/copyright "${lic}/gcc-runtime/copyright.txt")
file(COPY_FILE /usr/share/common-licenses/GPL-3 "${lic}/gcc-runtime/GPL-3.txt")
file(COPY_FILE /usr/share/doc/mingw-w64-common/copyright "${lic}/mingw-w64/copyright.txt")
foreach(part libzip expat)
  file(GLOB texts "${LIBS_PREFIX}/licenses/${part}-*.txt")
  foreach(text IN LISTS texts)
    get_filename_component(base "${text}" NAME)
    string(REPLACE "${part}-" "" base "${base}")
    string(REPLACE "debian-copyright" "copyright" base "${base}")
    file(COPY_FILE "${text}" "${lic}/${part}/${base}")
  endforeach()
endforeach()
file(COPY_FILE "${LIBS_PREFIX}/licenses/zlib-debian-copyright.txt" "${lic}/zlib/copyright.txt")
file(GLOB libs_dsc "${LIBS_PREFIX}/licenses/*.dsc")
foreach(part_dsc IN LISTS libs_dsc)
  get_filename_component(base "${part_dsc}" NAME)
  if(base MATCHES "^libzip")
    file(COPY "${part_dsc}" DESTINATION "${lic}/libzip")
  elseif(base MATCHES "^expat")
    file(COPY "${part_dsc}" DESTINATION "${lic}/expat")
  endif()
endforeach()
file(STRINGS "${LIBS_PREFIX}/licenses/SOURCE-VERSION.txt" libs_sources)

# Where each shipped part's source is: Debian's source packages, by name and exact version.
function(debian_source binary_package out)
  execute_process(COMMAND dpkg-query -W "-f=\${source:Package} \${source:Version}" ${binary_package}
                  OUTPUT_VARIABLE text RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "PackageWindows.cmake: dpkg-query knows no ${binary_package}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
file(READ "${QT_PREFIX}/licenses/SOURCE-VERSION.txt" qt_source)
string(STRIP "${qt_source}" qt_source)
debian_source(gcc-mingw-w64-x86-64-posix-runtime gcc_source)
debian_source(mingw-w64-x86-64-dev mingw_source)
file(GLOB dsc RELATIVE "${QT_PREFIX}/licenses" "${QT_PREFIX}/licenses/*.dsc")
if(dsc)
  file(COPY "${QT_PREFIX}/licenses/${dsc}" DESTINATION "${lic}/qt")
endif()
set(programs)
foreach(program IN LISTS PROGRAMS)
  get_filename_component(name_only "${program}" NAME)
  list(APPEND programs "${name_only}")
endforeach()
list(JOIN programs ", " programs)
list(JOIN libs_sources "; " libs_sources)
string(CONFIGURE [=[
Sources of the parts shipped in this folder
===========================================

mogurappa (@programs@): MIT, see mogurappa/LICENSE.txt.
Qt 6 (Qt6*.dll, platforms/, styles/): LGPL 3, see qt/.
  Source: @qt_source@, Debian's source package (its signed description: qt/@dsc@),
  built from it unchanged for Windows by scripts/windows-qt in mogurappa's source.
GCC runtime (libstdc++-6.dll, libgcc_s_seh-1.dll): GPL 3 with the GCC Runtime Library Exception,
  see gcc-runtime/. Debian source package: @gcc_source@ (it builds GCC from gcc-12-source).
winpthreads (libwinpthread-1.dll): expat licence, see mingw-w64/copyright.txt.
  Debian source package: @mingw_source@.
libzip (libzip.dll): BSD 3-clause, see libzip/. expat (libexpat-1.dll): MIT, see expat/.
zlib (zlib1.dll): zlib licence, see zlib/copyright.txt. Built for Windows from Debian's
  source packages unchanged (expat's CMake configuration header defines XML_DTD as 1 for
  Debian's security fixes to compile) by scripts/windows-libs in mogurappa's source; zlib is
  Debian's own build for mingw. Source packages: @libs_sources@.
Qt's Japanese translation (translations/qtbase_ja.qm): as Qt.

Every Debian source package can be fetched at that exact version with
  apt-get source PACKAGE=VERSION
on Debian 12, or from Debian's snapshot archive.
]=] sources @ONLY)
file(WRITE "${lic}/SOURCES.txt" "${sources}")
# Read in Notepad of any Windows 10 or 11: UTF-8 with a byte order mark, CR LF line ends.
file(READ "${SOURCE_DIR}/packaging/windows/README.txt" readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
string(ASCII 239 187 191 bom)
file(WRITE "${stage}/README.txt" "${bom}${readme}")

file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip -- "${name}"
                WORKING_DIRECTORY "${out_dir}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "PackageWindows.cmake: zipping ${stage} failed")
endif()
