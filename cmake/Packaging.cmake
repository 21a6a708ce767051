# How the program is installed and packed: its desktop id, and CPack's .deb and .tar.gz.
include(GNUInstallDirs)

# The reverse-DNS name under which the desktop knows the program: its menu entry, its icon and
# its software-centre entry all carry it.
set(MOGURAPPA_APP_ID "jp.mogurappa.Mogurappa")

set(CPACK_PACKAGE_NAME "mogurappa")
set(CPACK_PACKAGE_VENDOR "mogurappa")
set(CPACK_PACKAGE_CONTACT "mogurappa developers <mogurappa@localhost>")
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
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
  # The summary above is the synopsis line; this is the text below it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Paste one condition event as a template with numbered placeholders #1# to #99#,\n\
choose a CSV file, and the program writes one numbered event per CSV line into\n\
tmp.txt and opens it in the text editor. The window is in Japanese.")
endif()

include(CPack)
