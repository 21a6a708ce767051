# SPDX-License-Identifier: MIT

# The Windows resources of the program: icon, version information and manifest. Include this
# file, then call mogurappa_add_windows_resources(<target>) on the executable.
enable_language(RC)

# An optional second argument names the program in its version information (default mogurappa).
function(mogurappa_add_windows_resources target)
  set(MOGURAPPA_PROGRAM_NAME mogurappa)
  if(ARGC GREATER 1)
    set(MOGURAPPA_PROGRAM_NAME ${ARGV1})
  endif()
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  configure_file(${dir}/mogurappa_version.h.in ${generated}/mogurappa_version.h @ONLY)
  target_sources(${target} PRIVATE ${dir}/mogurappa.rc)
  if(MSVC)
    # The linker merges a .manifest source into the one it writes itself.
    target_sources(${target} PRIVATE ${dir}/mogurappa.manifest)
  else()
    target_sources(${target} PRIVATE ${dir}/manifest.rc)
  endif()
  # The resource compiler finds ../icons/mogurappa.ico and the manifest from here.
  target_include_directories(${target} PRIVATE ${dir} ${generated})
endfunction()
