# SPDX-License-Identifier: MIT

# Makes the Windows installer from the zip's folder (cmake -P, from the windows_setup target):
# writes the definitions and the list of the folder's files that packaging/windows/mogurappa.nsi
# includes, so that the installer puts exactly these files in place and its uninstaller takes
# exactly these away, then runs makensis.
# Input variables: MAKENSIS, SCRIPT, STAGE, VERSION, PUBLISHER, COPYRIGHT, ICON, UNINSTALLER, OUT;
# EMULATOR, what runs a Windows program here (Wine's wine-run in a cross build);
# COMPRESS=OFF for a quick installer that is never shipped (the tests' stand-in for an older
# version).
cmake_minimum_required(VERSION 3.25)
foreach(var MAKENSIS SCRIPT STAGE VERSION PUBLISHER COPYRIGHT ICON UNINSTALLER OUT)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "WindowsInstaller.cmake: ${var} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${STAGE}")
  message(FATAL_ERROR "WindowsInstaller.cmake: ${STAGE} is no folder")
endif()

# NSIS reads a backslash in a path as a plain character and a quote as the end of the string; the
# files here have neither, so a path goes in as it is, with Windows' separators on the installed
# side.
file(GLOB_RECURSE files RELATIVE "${STAGE}" LIST_DIRECTORIES false "${STAGE}/*")
list(SORT files)
set(folders)
set(install "!macro InstallFiles\n")
set(remove "!macro RemoveFiles\n")
set(current_folder "-")
set(bytes 0)
foreach(file IN LISTS files)
  if(file MATCHES "[\"$`]")
    message(FATAL_ERROR "WindowsInstaller.cmake: ${file} has a character NSIS would read")
  endif()
  get_filename_component(folder "${file}" DIRECTORY)
  string(REPLACE "/" "\\" folder_windows "${folder}")
  string(REPLACE "/" "\\" file_windows "${file}")
  if(NOT folder STREQUAL current_folder)
    set(current_folder "${folder}")
    if(folder STREQUAL "")
      string(APPEND install "  SetOutPath \"$INSTDIR\"\n")
    else()
      string(APPEND install "  SetOutPath \"$INSTDIR\\${folder_windows}\"\n")
      list(APPEND folders "${folder}")
    endif()
  endif()
  string(APPEND install "  File \"${STAGE}/${file}\"\n")
  string(APPEND remove "  Delete \"$INSTDIR\\${file_windows}\"\n")
  file(SIZE "${STAGE}/${file}" size)
  math(EXPR bytes "${bytes} + ${size}")
endforeach()
# Parents of folders that hold only folders, then every folder deepest first.
foreach(folder IN LISTS folders)
  get_filename_component(parent "${folder}" DIRECTORY)
  while(NOT parent STREQUAL "")
    list(APPEND folders "${parent}")
    get_filename_component(parent "${parent}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  string(REPLACE "/" "\\" folder_windows "${folder}")
  string(APPEND remove "  RMDir \"$INSTDIR\\${folder_windows}\"\n")
endforeach()
string(APPEND install "!macroend\n")
string(APPEND remove "!macroend\n")
math(EXPR size_kb "(${bytes} + 1023) / 1024")

get_filename_component(out_dir "${OUT}" DIRECTORY)
get_filename_component(out_name "${OUT}" NAME_WLE)
set(generated "${out_dir}/${out_name}.nsh")
string(ASCII 239 187 191 bom)
set(defines "")
foreach(var VERSION PUBLISHER COPYRIGHT ICON UNINSTALLER OUT)
  string(APPEND defines "!define ${var} \"${${var}}\"\n")
endforeach()
string(APPEND defines "!define SIZE_KB ${size_kb}\n")
if(COMPRESS STREQUAL "OFF")
  string(APPEND defines "SetCompress off\n")
endif()
file(WRITE "${generated}" "${bom}; Made by cmake/WindowsInstaller.cmake from ${STAGE}.\n${defines}${install}${remove}")

# The first pass: the program that writes the uninstaller, run (under EMULATOR, Wine, in a cross
# build) in a folder of its own.
set(inner_dir "${out_dir}/${out_name}-uninstaller")
set(inner "${inner_dir}/write-uninstaller.exe")
set(built_uninstaller "${inner_dir}/${UNINSTALLER}")
file(REMOVE_RECURSE "${inner_dir}")
file(MAKE_DIRECTORY "${inner_dir}")
execute_process(COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DGENERATED=${generated}"
                        "-DINNER=${inner}" "${SCRIPT}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${inner}")
  message(FATAL_ERROR "WindowsInstaller.cmake: makensis failed on ${SCRIPT} (the uninstaller)")
endif()
execute_process(COMMAND ${EMULATOR} "${inner}" WORKING_DIRECTORY "${inner_dir}"
                RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT EXISTS "${built_uninstaller}")
  message(FATAL_ERROR "WindowsInstaller.cmake: ${inner} wrote no ${UNINSTALLER} (status ${result}):\n${said}")
endif()

file(REMOVE "${OUT}")
execute_process(COMMAND "${MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DGENERATED=${generated}"
                        "-DBUILT_UNINSTALLER=${built_uninstaller}" "${SCRIPT}"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS "${OUT}")
  message(FATAL_ERROR "WindowsInstaller.cmake: makensis failed on ${SCRIPT}")
endif()
