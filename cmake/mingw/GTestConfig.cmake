# find_package(GTest) for the cross build: builds GoogleTest and GoogleMock from Debian's
# googletest sources with the cross compiler, once, and offers the usual GTest:: targets.
if(NOT TARGET GTest::gtest)
  set(MOGURAPPA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${MOGURAPPA_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${MOGURAPPA_GTEST_SOURCE} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  # Its own code is not held to our warning flags.
  add_subdirectory(${MOGURAPPA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()
set(GTest_FOUND TRUE)
