#!/usr/bin/env bash
# Starts the application in a fresh home directory, waits until it has landed on
# "/home", ends it with SIGTERM and checks what it left behind: the day's log file
# with its header and the start-up lines (the last one written on the way out), and
# the preference that enables the header's device lines.
set -u
app="$1"
home="$(mktemp -d)"
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$home"' EXIT

fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- $log"; cat "$log"; }; exit 1; }

HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_CACHE_HOME="$home/.cache" "$app" >"$home/stdout.txt" 2>"$home/stderr.txt" &
pid=$!

log=""
for _ in $(seq 1 200); do
  log="$(find "$home/Documents/app_logs" -name '*.log' 2>/dev/null | head -n 1)"
  if [ -n "$log" ] && grep -q 'replace all with /home' "$log"; then break; fi
  kill -0 "$pid" 2>/dev/null || fail "the application ended early: $(cat "$home/stderr.txt")"
  sleep 0.1
done
grep -q 'replace all with /home' "${log:-/dev/null}" || fail "never reached /home"

kill -TERM "$pid"
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"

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
grep -q '^Log.DeviceInfoEnable=true' "$home/.config/Vidora/Vidora.conf" || fail "preference not stored"
echo "1 passed, 0 failed"
