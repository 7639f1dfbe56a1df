#!/usr/bin/env bash
# Recordings the user must never lose, with the real application, a simulated camera,
# the real pipeline and the R key pressed on the window (Xvfb and xdotool):
#   1. the process killed with SIGKILL mid-recording: started again, it finds the
#      recording in the media folder, playable;
#   2. the camera unplugged mid-recording: the recording stays under its name, playable;
#   3. the disk filling up mid-recording (a small tmpfs holds the home folder; skipped
#      with a reason where one cannot be mounted): the recording stops by itself and
#      keeps a playable file, and the application goes on.
# Run under xvfb-run (the CMake test does, with Qt Quick's software renderer: a sanitizer
# build drawing through the GL emulation holds the window up for minutes).
set -u
app="$1"
root="$(mktemp -d)"
pid=""
mounted=""
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  [ -n "$mounted" ] && umount "$mounted" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -n "${log:-}" ] && [ -f "$log" ] && { echo "--- $log"; tail -n 40 "$log"; }; exit 1; }
passed=0
skipped=""

use_home() {
  home="$1"
  mkdir -p "$home"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
}
start() {
  # Standard output and error stay off the disk under test.
  out="$root/$(basename "$home").out"
  "$app" --virtual-cameras 1 >>"$out" 2>>"$out.err" &
  pid=$!
}
command() { "$app" --virtual-camera-command "$@" 2>/dev/null; }
status_has() { # pattern
  case "$(command status)" in *"$1"*) return 0 ;; esac
  return 1
}
wait_until() { # test command, what (a minute at most: sanitizer builds are slow)
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    eval "$1" && return 0
    [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && fail "the application ended early: $(tail -n 5 "$out.err")"
    sleep 0.1
  done
  fail "$2"
}
latest_log() { log="$(find "$home/Documents/app_logs" -name '*.log' 2>/dev/null | sort | tail -n 1)"; }
# The log file, or the console echo (a full disk loses log lines, not the echo).
log_has() { latest_log; { [ -n "$log" ] && grep -q -- "$1" "$log"; } || grep -q -- "$1" "$out"; }
press_r() {
  local wid
  wid="$(xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
  [ -n "$wid" ] || fail "no window to press R on"
  xdotool windowfocus --sync "$wid" key r
}
videos() { find "$home" -name 'Video_*.mp4' -not -path '*/.cache/*' | sort; }
frames() { # file: frames ffprobe can decode
  ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$1" 2>/dev/null
}
recording_started() {
  wait_until 'status_has "streaming=1"' "the camera never streamed"
  # The window may take the key only once it is shown and focused: press until it records.
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    press_r
    local until=$((SECONDS + 2))
    while [ "$SECONDS" -le "$until" ]; do status_has "recording=1" && return 0; sleep 0.1; done
  done
  fail "R never started a recording"
}

# 1. Killed mid-recording, then started again.
use_home "$root/killed"
start
recording_started
sleep 3
kill -9 "$pid"; wait "$pid" 2>/dev/null; pid=""
[ -z "$(videos)" ] || fail "a video appeared before the restart: $(videos)"
start
wait_until 'log_has "Recovered an interrupted recording from output.mp4: "' "the recording was not recovered"
video="$(videos | head -n 1)"
[ -n "$video" ] || fail "no recovered video in the media folder"
n="$(frames "$video")"
[ "${n:-0}" -ge 30 ] || fail "the recovered video has ${n:-no} readable frames"
kill -TERM "$pid"; wait "$pid"; rc=$?; pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
passed=$((passed + 1))

# 2. The camera unplugged mid-recording.
use_home "$root/unplugged"
start
recording_started
sleep 2
[ "$(command unplug 1)" = "unplugged 1" ] || fail "unplug"
wait_until '[ -n "$(videos)" ]' "nothing was kept of the recording"
video="$(videos | head -n 1)"
case "$(basename "$video")" in Video_????????-??????.mp4) ;; *) fail "unexpected name $video" ;; esac
wait_until '[ "$(frames "$video")" -ge 20 ] 2>/dev/null' "the kept recording is not playable: $(frames "$video")"
[ -z "$(find "$home/.cache" -name output.mp4 -size +0)" ] || fail "the staging file was left behind"
kill -TERM "$pid"; wait "$pid"; rc=$?; pid=""
[ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
passed=$((passed + 1))

# 3. The disk fills up mid-recording.
disk="$root/disk"
mkdir -p "$disk"
if mount -t tmpfs -o size=160m tmpfs "$disk" 2>/dev/null; then
  mounted="$disk"
  use_home "$disk/home"
  start
  recording_started
  sleep 1
  # Leave about 300 KB free: the recording runs into the wall within a second or two.
  free_kb="$(df -k --output=avail "$disk" | tail -n 1 | tr -d ' ')"
  fallocate -l "$(( (free_kb - 300) * 1024 ))" "$disk/filler" || fail "cannot fill the disk"
  wait_until 'status_has "recording=0"' "the recording did not stop on the full disk"
  wait_until 'log_has "Recording interrupted: "' "the interruption was not logged"
  rm -f "$disk/filler"
  wait_until '[ -n "$(videos)" ]' "nothing was kept of the recording"
  video="$(videos | head -n 1)"
  n="$(frames "$video")"
  [ "${n:-0}" -ge 10 ] || fail "the kept recording has ${n:-no} readable frames"
  status_has "streaming=1" || fail "the camera stopped with the recording"
  kill -TERM "$pid"; wait "$pid"; rc=$?; pid=""
  [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM"
  passed=$((passed + 1))
else
  skipped=" (the full-disk case skipped: no tmpfs can be mounted here; it needs root)"
fi

echo "$passed passed, 0 failed$skipped"
