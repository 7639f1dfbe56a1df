#!/usr/bin/env bash
# Starts the application with one simulated camera, plugs a second one and unplugs the
# first while it runs: the selection moves to the second camera, matched to its own
# capture device by location. A second instance started meanwhile leaves the first
# one's command socket alone. Then the last camera goes and the application still ends
# cleanly on SIGTERM.
set -u
app="$1"
home="$(mktemp -d)"
second=""
trap 'kill -9 "$pid" $second 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- $log"; tail -n 60 "$log"; }; exit 1; }
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"

"$app" --virtual-cameras 1 >"$home/stdout.txt" 2>"$home/stderr.txt" &
pid=$!

wait_for() { # pattern, what
  for _ in $(seq 1 300); do
    log="$(find "$home/Documents/app_logs" -name '*.log' 2>/dev/null | head -n 1)"
    [ -n "$log" ] && grep -q -- "$1" "$log" && return 0
    kill -0 "$pid" 2>/dev/null || fail "the application ended early: $(tail -n 5 "$home/stderr.txt")"
    sleep 0.1
  done
  fail "$2"
}
command() { "$app" --virtual-camera-command "$1"; }

wait_for 'Matched by locationId: 4617-22083-4262461440 -> 0xFE100000' "camera 1 never selected"
[ "$(command plug)" = "plugged 2" ] || fail "plug"
wait_for 'USB Event received: UsbEventType.deviceAdded for device 4617-22083-4263510016' "no added event"
# As one argument or as two words.
[ "$("$app" --virtual-camera-command unplug 1)" = "unplugged 1" ] || fail "unplug 1"
wait_for 'Matched by locationId: 4617-22083-4263510016 -> 0xFE200000' "camera 2 never selected"
[ "$(command list)" = "cameras 2" ] || fail "list"
# A refused command answers on standard error, with a failing exit status.
out="$("$app" --virtual-camera-command unplug 1 2>"$home/error.txt")" && fail "a refused command succeeded"
[ -z "$out" ] && [ "$(cat "$home/error.txt")" = "error no camera 1" ] || fail "unplugging an absent camera: '$out'"

# A second instance does not take the command socket over.
mkdir -p "$home/second"
HOME="$home/second" XDG_CONFIG_HOME="$home/second/.config" XDG_DATA_HOME="$home/second/.local/share" \
  XDG_CACHE_HOME="$home/second/.cache" "$app" --virtual-cameras 1 >/dev/null 2>"$home/second/stderr.txt" &
second=$!
for _ in $(seq 1 300); do
  grep -q 'another running Vidora answers virtual camera commands' "$home/second/stderr.txt" && break
  kill -0 "$second" 2>/dev/null || fail "the second instance ended early"
  sleep 0.1
done
grep -q 'another running Vidora answers virtual camera commands' "$home/second/stderr.txt" \
  || fail "the second instance did not say it leaves the socket alone"
kill -TERM "$second"; wait "$second"; second=""
[ "$(command list)" = "cameras 2" ] || fail "the first instance is no longer reachable"
[ "$(command 'unplug 2')" = "unplugged 2" ] || fail "unplug 2"
wait_for 'USB Event received: UsbEventType.deviceRemoved for device 4617-22083-4263510016' "no removed event"

kill -TERM "$pid"
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
echo "1 passed, 0 failed"
