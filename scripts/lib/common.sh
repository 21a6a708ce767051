# SPDX-License-Identifier: MIT

# Shared by ./run, ./test and the scripts in scripts/: installs what a fresh Debian machine lacks.

# The Debian packages each purpose needs.
# libzip and expat for the spreadsheet reader.
MOGURAPPA_BUILD_PACKAGES="cmake ninja-build g++ pkg-config libzip-dev libexpat1-dev"
# The tests, and the window's Japanese input methods under a virtual X server: Qt's private
# headers to see which input context the window got, fcitx5's Qt 6 frontend, and ibus with a
# session bus to run its server on; xdotool for the tests that drag a file onto the window; Qt's
# GTK platform theme and GTK's headers for the tests of GTK's file dialog, which look into it
# through GTK; lld, which links the dev build's many test programs faster than ld.
MOGURAPPA_TEST_PACKAGES="libgtest-dev libgmock-dev clang-format qt6-base-private-dev fcitx5-frontend-qt6 ibus
  dbus-daemon xvfb xdotool qt6-gtk-platformtheme libgtk-3-dev lld"
# The window: Qt, its Japanese translations, Qt's lrelease for the program's own, and a Japanese
# font that fits the layout.
MOGURAPPA_GUI_PACKAGES="qt6-base-dev qt6-translations-l10n qt6-l10n-tools fonts-ipafont-gothic"
# The cross build for Windows and its tests under Wine: the posix-threads compilers, windres,
# GoogleTest's sources, Wine, and a virtual X server for the test that starts Notepad.
MOGURAPPA_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 xvfb nsis"
# Qt for Windows from Debian's source (scripts/windows-qt): apt-get source unpacks with dpkg-source,
# and Qt's header generator is a Perl script. The zip is made and unpacked with CMake itself.
MOGURAPPA_WINDOWS_QT_PACKAGES="dpkg-dev perl"
# libzip and expat for Windows from Debian's sources (scripts/windows-libs), against Debian's zlib
# for mingw.
MOGURAPPA_WINDOWS_LIBS_PACKAGES="libz-mingw-w64-dev"
# The Windows window driven under Wine (the zip's end-to-end test, scripts/screenshot windows),
# and the symbol font Wine draws the caption buttons with.
MOGURAPPA_WINDOWS_GUI_PACKAGES="xdotool imagemagick fonts-wine"
# libFuzzer and the sanitizer runtimes come with clang's compiler-rt.
MOGURAPPA_FUZZ_PACKAGES="clang libclang-rt-14-dev"
# Installing and packing: the validators of the menu and software-centre entries, what CPack's
# .deb needs to find the libraries the program links, the checkers of the .deb (lintian,
# devscripts' hardening-check, and jq to read the compile commands), and man with the Japanese
# locale's sources to read the manual pages as a user does; the desktop's opener and the shared
# MIME database, to open a settings file as a file manager does (outside a desktop, xdg-utils
# reads the database through libfile-mimeinfo-perl; without it, it guesses from the content);
# Qt's VNC platform, which the no-display advice names, to check the package that holds it.
MOGURAPPA_PACKAGING_PACKAGES="desktop-file-utils appstream dpkg-dev file lintian devscripts jq
  man-db locales xdg-utils shared-mime-info libfile-mimeinfo-perl qt6-qpa-plugins"
# scripts/bench: GNU time for the peak memory of a process, callgrind for its instruction counts.
MOGURAPPA_BENCH_PACKAGES="time valgrind"
# scripts/bench alone, not ./test: LibreOffice saves W1's rows as the .xlsx its spreadsheet line
# measures.
MOGURAPPA_BENCH_XLSX_PACKAGES="libreoffice-calc-nogui"

# What ./run needs (the window alone), and what ./test needs: everything here.
MOGURAPPA_RUN_PACKAGES="$MOGURAPPA_BUILD_PACKAGES $MOGURAPPA_GUI_PACKAGES"
MOGURAPPA_ALL_PACKAGES="$MOGURAPPA_RUN_PACKAGES $MOGURAPPA_TEST_PACKAGES $MOGURAPPA_WINDOWS_PACKAGES
  $MOGURAPPA_WINDOWS_QT_PACKAGES $MOGURAPPA_WINDOWS_LIBS_PACKAGES $MOGURAPPA_WINDOWS_GUI_PACKAGES $MOGURAPPA_FUZZ_PACKAGES $MOGURAPPA_PACKAGING_PACKAGES $MOGURAPPA_BENCH_PACKAGES"

# missing_packages PACKAGE...: prints those of them that are not installed, one a line.
missing_packages() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      echo "$p"
    fi
  done
}

# ensure_packages PACKAGE...: installs the missing ones with apt-get when run as root. Anyone
# else gets, in Japanese and then in English, the one command line that installs them, and the
# script stops. A fresh Debian system may have no sudo, so the line uses su unless sudo is there.
ensure_packages() {
  local missing
  missing=$(missing_packages "$@" | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    local install="apt-get update && apt-get install -y --no-install-recommends $missing" line
    if command -v sudo >/dev/null; then
      line="sudo sh -c '$install'"
    else
      line="su -c '$install'"
    fi
    {
      echo "次の Debian パッケージがありません: $missing"
      echo "root で下の一行を実行して入れてから、もう一度始めてください。"
      echo "These Debian packages are missing: $missing"
      echo "Install them as root with this line, then start again:"
      echo "  $line"
    } >&2
    exit 1
  fi
  echo "インストールします / Installing: $missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  apt-get install -y -qq --no-install-recommends $missing
}

# ensure_locale NAME (e.g. ja_JP.UTF-8): a fresh Debian system has only the C locales, and the
# window's tests also run in the Japanese one its users have. Generates it when run as root.
ensure_locale() {
  local name=$1 short=$1
  # locale -a spells the codeset its own way.
  [[ $name == *.UTF-8 ]] && short=${name%.UTF-8}.utf8
  locale -a 2>/dev/null | grep -qix "$short" && return 0
  if [ "$(id -u)" -ne 0 ]; then
    {
      echo "ロケール $name がありません（日本語のウィンドウのテストはそれなしで動きます）。root で /etc/locale.gen に「$name UTF-8」を加えて locale-gen を実行してください。"
      echo "The locale $name is missing (the Japanese window tests then run without it); as root: add \"$name UTF-8\" to /etc/locale.gen and run locale-gen."
    } >&2
    return 0
  fi
  ensure_packages locales
  if ! grep -q "^$name UTF-8" /etc/locale.gen; then
    # Uncomment the line Debian ships, or add it where there is none.
    sed -i "s/^# *$name UTF-8/$name UTF-8/" /etc/locale.gen
    grep -q "^$name UTF-8" /etc/locale.gen || echo "$name UTF-8" >>/etc/locale.gen
  fi
  locale-gen
}

# ensure_deb_src: lets apt-get source fetch from the same archives the machine installs from, by
# adding a deb-src twin of each deb entry. apt then checks the sources against the signed .dsc.
ensure_deb_src() {
  local own=/etc/apt/sources.list.d/mogurappa-deb-src.sources
  if grep -qsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list.d/*.list; then
    apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -q '^Package:' && return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt has no source entries; as root, add a deb-src entry for your Debian archive and run apt-get update" >&2
    exit 1
  fi
  if [ ! -f "$own" ]; then
    local f tmp
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
      [ "$f" = "$own" ] && continue
      [ -f "$f" ] || continue
      # One stanza per paragraph; only the deb ones get a source twin.
      awk 'BEGIN { RS = ""; ORS = "\n\n" }
           /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled: *no/ {
             sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$tmp"
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$tmp.list"
    fi
    [ -s "$tmp" ] && install -m 644 "$tmp" "$own"
    [ -s "$tmp.list" ] && install -m 644 "$tmp.list" /etc/apt/sources.list.d/mogurappa-deb-src.list
    rm -f "$tmp" "$tmp.list"
  fi
  apt-get update -qq
}
