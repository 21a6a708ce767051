# SPDX-License-Identifier: MIT

# How the program is installed and packed: its desktop id, the hardening of what is shipped, and
# CPack's .deb and .tar.gz.
include(GNUInstallDirs)

# The reverse-DNS name under which the desktop knows the program: its menu entry, its icon and
# its software-centre entry all carry it.
set(MOGURAPPA_APP_ID "jp.mogurappa.Mogurappa")
# The Windows installer's uninstaller, beside the program it installed: by it an installed copy
# knows itself.
set(MOGURAPPA_WINDOWS_UNINSTALLER "uninstall.exe")
# Who publishes it, as Windows shows it (the program's properties, 「アプリと機能」); as in
# packaging/copyright.
set(MOGURAPPA_PUBLISHER "Mogurappa developers")
set(MOGURAPPA_COPYRIGHT "Copyright © 2026 Mogurappa developers (MIT License)")

# The protections Debian builds its own packages with (dpkg-buildflags with hardening=+all), so
# that the .deb passes lintian and hardening-check. Sanitizer and fuzz builds go without them:
# the fortified copies of the string functions bypass the sanitizers' checks of the same calls.
# Fortification needs the optimiser, so a Debug build leaves it out rather than warn.
if(UNIX AND NOT APPLE AND NOT MOGURAPPA_SANITIZE AND NOT MOGURAPPA_BUILD_FUZZERS
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  option(MOGURAPPA_HARDENING "Build with Debian's hardening flags" ON)
else()
  option(MOGURAPPA_HARDENING "Build with Debian's hardening flags" OFF)
endif()
if(MOGURAPPA_HARDENING)
  # Undefined first: some compilers predefine it, and a redefinition warns.
  set(_mogurappa_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options("$<${_mogurappa_optimised}:-U_FORTIFY_SOURCE>"
                      "$<${_mogurappa_optimised}:-D_FORTIFY_SOURCE=2>"
                      -fstack-protector-strong -fstack-clash-protection)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  # Qt's own targets ask for position-independent code; this makes the executables PIE too
  # (Debian's compilers default to it, others may not).
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  unset(_mogurappa_optimised)
endif()

# Who answers for the package: its Maintainer field, the changelog's signature and the copyright
# file's contact.
set(MOGURAPPA_MAINTAINER "Mogurappa developers <developers@mogurappa.jp>" CACHE STRING
    "Name and mail address of the package's maintainer")
# The date of this version, as the manual pages show it.
set(MOGURAPPA_RELEASE_DATE "2026-12-22")

# The manual pages (English and Japanese), the copyright file and the changelog, where Debian's
# tools look for them. Manual pages and the changelog are compressed as Debian's own packages
# are: gzip -9 without a time stamp, so that the same source gives the same package.
if(UNIX AND NOT APPLE AND MOGURAPPA_BUILD_GUI)
  find_program(MOGURAPPA_GZIP gzip REQUIRED)
  set(MOGURAPPA_MAN_DATE ${MOGURAPPA_RELEASE_DATE})
  set(_mogurappa_docs)
  # SOURCE in packaging/ is filled in as OUTPUT under the build folder, gzipped and installed
  # into DESTINATION.
  macro(_mogurappa_install_gzipped source output destination)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/${source} ${PROJECT_BINARY_DIR}/${output} @ONLY)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${output}.gz
                       COMMAND ${MOGURAPPA_GZIP} -n -9 -f -k ${PROJECT_BINARY_DIR}/${output}
                       DEPENDS ${PROJECT_BINARY_DIR}/${output} VERBATIM)
    install(FILES ${PROJECT_BINARY_DIR}/${output}.gz DESTINATION ${destination})
    list(APPEND _mogurappa_docs ${PROJECT_BINARY_DIR}/${output}.gz)
  endmacro()
  _mogurappa_install_gzipped(mogurappa.1.in man/en/mogurappa.1 ${CMAKE_INSTALL_MANDIR}/man1)
  _mogurappa_install_gzipped(mogurappa.ja.1.in man/ja/mogurappa.1 ${CMAKE_INSTALL_MANDIR}/ja/man1)
  _mogurappa_install_gzipped(mogurappa-cli.1.in man/en/mogurappa-cli.1 ${CMAKE_INSTALL_MANDIR}/man1)
  _mogurappa_install_gzipped(mogurappa-cli.ja.1.in man/ja/mogurappa-cli.1
                             ${CMAKE_INSTALL_MANDIR}/ja/man1)
  _mogurappa_install_gzipped(changelog doc/changelog ${CMAKE_INSTALL_DOCDIR})
  add_custom_target(mogurappa_docs ALL DEPENDS ${_mogurappa_docs})
  # Debian wants the copyright file as plain text.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/doc/copyright
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME "mogurappa")
set(CPACK_PACKAGE_VENDOR "mogurappa")
set(CPACK_PACKAGE_CONTACT "${MOGURAPPA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Creates numbered condition events in bulk from one template and a CSV file")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "mogurappa")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build/;/out/;/\\\\.git")

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Found by nobody's linker: the captions are measured in this font, and Qt's own dialogs get
  # their Japanese buttons from these translations.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
  # The output file is opened with the desktop's default application for text.
  # Japanese is typed through an input method: Qt brings its own plugin for ibus, fcitx5 needs
  # its Qt 6 frontend.
  # The desktop's own file dialogs: Qt shows GTK's (GNOME, Xfce, Cinnamon, MATE) only through its
  # GTK platform theme, and the portal's (sandboxes, KDE) through its portal theme; without them
  # it shows its own.
  # Started where there is no display, the program advises serving the window over Qt's VNC
  # platform, whose plugin is in qt6-qpa-plugins: recommended, so that the advice works where
  # apt installs what a package recommends, as it does unless told otherwise.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
      "xdg-utils, fcitx5-frontend-qt6, qt6-gtk-platformtheme, qt6-xdgdesktopportal-platformtheme, qt6-qpa-plugins")
  # The summary above is the synopsis line; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Paste one condition event as a template with numbered placeholders #1# to #99#,\n\
choose a CSV file, and the program writes one numbered event per CSV line into\n\
tmp.txt and opens it in the text editor. The window is in Japanese.")
endif()

include(CPack)
