# SPDX-License-Identifier: MIT

# find_package(GTest) where no GoogleTest is installed for the target (the cross build, or a
# Windows machine given MOGURAPPA_GTEST_SOURCE): builds GoogleTest and GoogleMock from their
# sources with the project's compiler, once, and offers the usual GTest:: targets.
if(NOT TARGET GTest::gtest)
  set(MOGURAPPA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${MOGURAPPA_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${MOGURAPPA_GTEST_SOURCE} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # With MSVC, the runtime library the project uses (/MD), not its own static choice.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${MOGURAPPA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
set(GTest_FOUND TRUE)
