#!/usr/bin/env bash
# The command line without a window: help and version need no display, a stray
# argument is refused like an unknown option, and an empty camera listing says so.
set -u
app="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
unset VIDORA_VIRTUAL_CAMERAS

for args in "--help" "-h" "--version" "-v"; do
  # No display at all: the X11 platform could not start a window.
  out="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" $args 2>"$home/err.txt")"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$args without a display: exit $rc: $(cat "$home/err.txt")"
  case "$args" in
    -h|--help) echo "$out" | grep -q -- '--virtual-cameras' || fail "$args: no option list" ;;
    *) [ "$out" = "Vidora 0.1.0" ] || fail "$args printed '$out'" ;;
  esac
done

for args in "--list-usb-devices extra" "--list-cameras extra" "--list-cameras --no-such-option"; do
  "$app" $args >"$home/out.txt" 2>"$home/err.txt"
  rc=$?
  [ "$rc" -ne 0 ] || fail "'$args' was accepted"
  [ -s "$home/out.txt" ] && fail "'$args' printed on standard output"
  [ -s "$home/err.txt" ] || fail "'$args' gave no reason"
done

"$app" --list-cameras >"$home/out.txt" 2>"$home/err.txt" || fail "--list-cameras failed"
if [ ! -s "$home/out.txt" ]; then
  grep -q 'no capture devices' "$home/err.txt" || fail "an empty camera listing says nothing"
fi
echo "1 passed, 0 failed"
