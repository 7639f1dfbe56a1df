#!/usr/bin/env bash
# Soak test of the real application: two simulated cameras, 200 plug and unplug
# commands while the preview runs. Each unplug of the selected camera moves the
# selection to the other one, so every second command reopens a camera. At the end:
# resident memory within 20 MB of its value after the first 20 commands, the thread
# count back to where it was once the first camera streamed, one camera pipeline
# alive, and a valid selection. Prints the figures it measured.
set -u
app="$1"
commands="${VIDORA_SOAK_COMMANDS:-200}"
home="$(mktemp -d)"
trap 'kill -9 "$pid" 2>/dev/null; rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- $log (tail)"; tail -n 40 "$log"; }; exit 1; }
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"

camera1="4617-22083-4262461440"
camera2="4617-22083-4263510016"

"$app" --virtual-cameras 2 >"$home/stdout.txt" 2>"$home/stderr.txt" &
pid=$!

send() { "$app" --virtual-camera-command "$@" 2>&1; }
field() { # name: one field of the status answer
  send status | tr ' ' '\n' | sed -n "s/^$1=//p"
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
threads() { awk '/^Threads:/ {print $2}' "/proc/$pid/status"; }
log() { find "$home/Documents/app_logs" -name '*.log' 2>/dev/null | head -n 1; }

# Waits until the given camera is selected, streams, and is the only pipeline.
settled_on() { # deviceId, what
  local status=""
  for _ in $(seq 1 600); do
    kill -0 "$pid" 2>/dev/null || { log="$(log)"; fail "the application ended: $(tail -n 5 "$home/stderr.txt")"; }
    status="$(send status)"
    case "$status" in
      *"selected=$1 "*"streaming=1 pipelines=1 "*) return 0 ;;
    esac
    sleep 0.1
  done
  log="$(log)"
  fail "$2 (last status: $status)"
}

settled_on "$camera1" "camera 1 never streamed"
threads_start="$(threads)"
rss_after_20=""
n=0
while [ "$n" -lt "$commands" ]; do
  case $((n % 4)) in
    0) answer="$(send unplug 1)"; [ "$answer" = "unplugged 1" ] || fail "unplug 1 (command $n): $answer"; settled_on "$camera2" "no switch to camera 2 (command $n)" ;;
    1) answer="$(send plug)"; [ "$answer" = "plugged 1" ] || fail "plug 1 (command $n): $answer" ;;
    2) answer="$(send unplug 2)"; [ "$answer" = "unplugged 2" ] || fail "unplug 2 (command $n): $answer"; settled_on "$camera1" "no switch to camera 1 (command $n)" ;;
    3) answer="$(send plug)"; [ "$answer" = "plugged 2" ] || fail "plug 2 (command $n): $answer" ;;
  esac
  n=$((n + 1))
  [ "$n" -eq 20 ] && { sleep 1; rss_after_20="$(rss_kb)"; }
done
# The last plug is settled once both cameras are listed again.
for _ in $(seq 1 100); do [ "$(field devices)" = "2" ] && break; sleep 0.1; done
[ "$(field devices)" = "2" ] || fail "the device list did not come back to two cameras"
settled_on "$camera1" "the selection is not valid at the end"
sleep 2
rss_end="$(rss_kb)"

# Pool threads retire after 30 s of idleness: wait for them before counting.
threads_end="$(threads)"
for _ in $(seq 1 45); do
  [ "$threads_end" -le "$threads_start" ] && break
  sleep 1
  threads_end="$(threads)"
done

growth_kb=$((rss_end - rss_after_20))
echo "soak: $commands commands; RSS after 20 commands ${rss_after_20} kB, at the end ${rss_end} kB (growth ${growth_kb} kB);" \
  "threads at start ${threads_start}, at the end ${threads_end}; $(send status)"
[ "$growth_kb" -le 20480 ] || fail "resident memory grew by ${growth_kb} kB after the first 20 commands"
[ "$threads_end" -le "$threads_start" ] || fail "threads: ${threads_start} at start, ${threads_end} at the end"

kill -TERM "$pid"
wait "$pid"; rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
echo "1 passed, 0 failed"
