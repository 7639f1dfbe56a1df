#!/usr/bin/env bash
# Starts the application in a fresh home directory, waits until it has landed on
# "/home", ends it with SIGTERM and checks what it left behind: the day's log file
# with its header and the start-up lines (the last one written on the way out), and
# the preference that enables the header's device lines.
# Then the same start with a preference file that cannot be used (malformed, a
# directory, a FIFO, a place that cannot be written): the window still comes up, the
# log says so once, and the process ends normally.
set -u
app="$1"
pid=""
home=""
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$home"' EXIT

fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- $log"; cat "$log"; }; exit 1; }

# Starts the application in $home and waits for "/home"; sets pid and log.
start_and_land() {
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    XDG_CACHE_HOME="$home/.cache" "$app" >"$home/stdout.txt" 2>"$home/stderr.txt" &
  pid=$!
  log=""
  for _ in $(seq 1 200); do
    log="$(find "$home/Documents/app_logs" -name '*.log' 2>/dev/null | head -n 1)"
    if [ -n "$log" ] && grep -q 'replace all with /home' "$log"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || fail "$1: the application ended early: $(cat "$home/stderr.txt")"
    sleep 0.1
  done
  fail "$1: never reached /home"
}

stop_cleanly() {
  kill -TERM "$pid"
  wait "$pid"; rc=$?
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc after SIGTERM"
}

home="$(mktemp -d)"
start_and_land "first start"
stop_cleanly "first start"

today="$(date +%Y-%m-%d)"
case "$log" in
  "$home/Documents/app_logs/$today/"[0-2][0-9]_[0-5][0-9]_[0-5][0-9].log) ;;
  *) fail "unexpected log path $log" ;;
esac
[ "$(sed -n 1p "$log")" = "******** 设备和应用信息 ********" ] || fail "header title"
[ "$(sed -n 5p "$log")" = "平台: linux" ] || fail "platform line"
[ "$(sed -n 11p "$log")" = "应用名称: Vidora" ] || fail "app name line"
[ "$(sed -n 15p "$log")" = "********************************" ] || fail "closing line"
sed -n 17p "$log" | grep -qE '^\[[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{1,3}\] \[[A-Z]+\] \[[A-Z]+\] \[[^]]+:[0-9]+\] ' \
  || fail "line 17 is not a log line"
grep -q '\[DEBUG\] \[FRAMEWORK\] \[navigator.cpp:[0-9]*\] \[Navigator\] push /landing' "$log" || fail "landing line"
grep -q '\[Runner\] exit with code 0' "$log" || fail "the line logged on the way out is missing"
# The native plug-ins, in their order, registered before the window loaded its first
# route (standard output carries the lines from before the log file and after).
registered='^\[Runner\] native plug-ins registered: CameraBackend, DeviceInfo, FolderPicker, Localization, '\
'PortwatchPlugin, PackageInfo, QScreen, PreferenceStore, QDesktopServices, VideoCompressor, MediaPlayer, '\
'DisplaySleepLock, WebContent, WindowManager$'
at_registered="$(grep -n "$registered" "$home/stdout.txt" | head -n 1 | cut -d: -f1)"
at_landing="$(grep -n 'push /landing' "$home/stdout.txt" | head -n 1 | cut -d: -f1)"
[ -n "$at_registered" ] || fail "the registered plug-ins are not printed in their order: $(grep 'plug-ins' "$home/stdout.txt")"
[ -n "$at_landing" ] && [ "$at_registered" -lt "$at_landing" ] || fail "plug-ins registered after the window loaded"
grep -q '^Log.DeviceInfoEnable=true' "$home/.config/Vidora/Vidora.conf" || fail "preference not stored"
for fact in 'System: ' 'Qt: ' 'GStreamer: ' 'Qt platform: offscreen' 'Graphics: '; do
  grep -q "\[Diagnostics\] $fact" "$log" || fail "no diagnostics line \"$fact\""
done
rm -rf "$home"

for case in unterminated random nuls directory fifo unwritable; do
  home="$(mktemp -d)"
  conf="$home/.config/Vidora/Vidora.conf"
  mkdir -p "$home/.config/Vidora"
  case "$case" in
    unterminated) printf '[General\nSpKeys.app_language=de\n' >"$conf" ;;
    random) head -c 4096 /dev/urandom >"$conf" ;;
    nuls) head -c 4096 /dev/zero >"$conf" ;;
    directory) mkdir "$conf" ;;
    fifo) mkfifo "$conf" ;;
    unwritable) rm -rf "$home/.config/Vidora"; echo "not a directory" >"$home/.config/Vidora" ;;
  esac
  start_and_land "$case"
  stop_cleanly "$case"
  reports="$(grep -c '\[Preferences\] cannot use the preference store' "$log")"
  [ "$reports" -le 1 ] || fail "$case: reported $reports times"
  # Random bytes may happen to read as a valid file; every other case must be reported.
  if [ "$case" != random ]; then
    [ "$reports" -eq 1 ] || fail "$case: not reported in the log"
    grep -q 'cannot use the preference store' "$home/stderr.txt" || fail "$case: not reported on standard error"
  fi
  rm -rf "$home"
done
echo "1 passed, 0 failed"
