# Shared by ./run, ./test and the scripts in scripts/: installs what a fresh Debian machine lacks.

# The Debian packages each purpose needs.
MOGURAPPA_BUILD_PACKAGES="cmake ninja-build g++ pkg-config"
# A virtual X server and xdotool for the tests that drag a file onto the window and open a
# settings file with xdg-open for real.
MOGURAPPA_TEST_PACKAGES="libgtest-dev libgmock-dev xvfb xauth xdotool"
# The window: Qt, its Japanese translations and a Japanese font that fits the layout.
MOGURAPPA_GUI_PACKAGES="qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic"
# The cross build for Windows and its tests under Wine: the posix-threads compilers, windres,
# GoogleTest's sources, Wine, and a virtual X server for the test that starts Notepad.
MOGURAPPA_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 xvfb"
# libFuzzer and the sanitizer runtimes come with clang's compiler-rt.
MOGURAPPA_FUZZ_PACKAGES="clang libclang-rt-14-dev"
# Installing and packing: the validators of the menu and software-centre entries, and what
# CPack's .deb needs to find the libraries the program links; the desktop's opener and the
# shared MIME database, to open a settings file as a file manager does (outside a desktop,
# xdg-utils reads the database through libfile-mimeinfo-perl; without it, it guesses from
# the content alone).
MOGURAPPA_PACKAGING_PACKAGES="desktop-file-utils appstream dpkg-dev file xdg-utils shared-mime-info
  libfile-mimeinfo-perl"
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
