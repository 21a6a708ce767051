# SPDX-License-Identifier: MIT

# The helpers of the end-to-end tests that drive the real Windows program under Wine from outside
# (sourced by zip-end-to-end and installer-end-to-end). The test sets mingw (cmake/mingw) and
# probe (window_probe.exe) first; origin_x and origin_y (the main window's client area, from
# `probe client`) before it clicks; app_pid while it waits on a program it started itself; and
# work, a folder of its own whose app.log, when there is one, is shown on failure.

fail() {
  echo "FAILED: $*" >&2
  # What Wine and the program said, when it had started.
  if [ -s "${work:-}/app.log" ]; then
    echo "--- mogurappa.exe under Wine:" >&2
    cat "$work/app.log" >&2
  fi
  exit 1
}
for tool in xdotool iconv cmp; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
app_pid=

# Wine sees / as drive Z:, so a Linux path is typed into a dialog as Z: and backslashes.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Every Windows program runs with only what lies beside it: no build folder on Wine's path.
run() { WINEPATH= "$mingw/wine-run" "$@"; }
probe() { run "$probe" "$@" 2>/dev/null | tr -d '\r'; }
wait_for() { # wait_for DESCRIPTION COMMAND...: retries COMMAND for 60 s
  local what=$1 tries=0
  shift
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -lt 120 ] || fail "$what did not happen within 60 s"
    [ -z "$app_pid" ] || kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting: $what"
    sleep 0.5
  done
}
notepad_on_tmp() { probe notepad | grep -q 'tmp\.txt'; }
no_notepad() { [ -z "$(probe notepad)" ]; }
# same_bytes EXPECTED ACTUAL WHAT: fails showing both texts when they differ.
same_bytes() {
  cmp -s "$1" "$2" && return 0
  echo "--- expected:" >&2
  iconv -f CP932 -t UTF-8 "$1" | cat -A | head -n 20 >&2
  echo "--- got:" >&2
  iconv -f CP932 -t UTF-8 "$2" | cat -A | head -n 20 >&2
  fail "$3"
}
window_count() { [ "$(probe count "$1")" = "$2" ]; }
# click X Y: a real click at client coordinates of the main window.
click() {
  xdotool mousemove $((origin_x + $1)) $((origin_y + $2)) click 1
  sleep 0.5
}
keys() { xdotool key --delay 50 "$@"; sleep 0.3; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.3; }
