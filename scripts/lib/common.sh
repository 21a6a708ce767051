# Shared by ./run, ./test and the scripts in scripts/: installs what a fresh Debian machine lacks.

# The Debian packages each purpose needs.
MOGURAPPA_BUILD_PACKAGES="cmake ninja-build g++ pkg-config"
MOGURAPPA_TEST_PACKAGES="libgtest-dev libgmock-dev"
# The window: Qt, its Japanese translations and a Japanese font that fits the layout.
MOGURAPPA_GUI_PACKAGES="qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic"
# The cross build for Windows and its tests under Wine: the posix-threads compilers, windres,
# GoogleTest's sources, Wine, and a virtual X server for the test that starts Notepad.
MOGURAPPA_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 xvfb"
# Qt for Windows from Debian's source (scripts/windows-qt): apt-get source unpacks with dpkg-source,
# and Qt's header generator is a Perl script. The zip is made and unpacked with CMake itself.
MOGURAPPA_WINDOWS_QT_PACKAGES="dpkg-dev perl"
# The Windows window driven under Wine (the zip's end-to-end test, scripts/screenshot windows).
MOGURAPPA_WINDOWS_GUI_PACKAGES="xdotool xauth imagemagick"
# libFuzzer and the sanitizer runtimes come with clang's compiler-rt.
MOGURAPPA_FUZZ_PACKAGES="clang libclang-rt-14-dev"
# Installing and packing: the validators of the menu and software-centre entries, and what
# CPack's .deb needs to find the libraries the program links.
MOGURAPPA_PACKAGING_PACKAGES="desktop-file-utils appstream dpkg-dev file"
# scripts/bench: Google Benchmark, and GNU time for the peak memory of a process.
MOGURAPPA_BENCH_PACKAGES="libbenchmark-dev time"

# ensure_packages PACKAGE...: installs the missing ones with apt-get when run as root; otherwise
# prints the one command that would and stops.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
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
