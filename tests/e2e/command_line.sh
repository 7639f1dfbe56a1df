#!/usr/bin/env bash
# The command line, one table: help and version on standard output with status 0; an
# unknown option, a missing or bad value or a stray argument refused with one line on
# standard error naming the option (and the allowed range) and status 2. No display
# exists (the X11 platform could not open a window), so every case also shows that
# nothing tried to: the refusals come before any application object, in every mode.
set -u
app="$1"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
unset VIDORA_VIRTUAL_CAMERAS
failed=0
cases=0

# status | arguments | stream that carries the text | what the text must match (grep -E)
while IFS='|' read -r want args stream pattern; do
  [ -z "$want" ] && continue
  cases=$((cases + 1))
  # shellcheck disable=SC2086 # the arguments are words on purpose
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$app" $args >"$home/out.txt" 2>"$home/err.txt"
  rc=$?
  label="'$args'"
  [ "$rc" -eq "$want" ] || { fail "$label: exit $rc, expected $want: $(cat "$home/err.txt")"; continue; }
  if [ "$stream" = out ]; then
    text="$home/out.txt" other="$home/err.txt"
  else
    text="$home/err.txt" other="$home/out.txt"
    [ "$(wc -l <"$text")" -eq 1 ] || fail "$label: not one line on standard error: $(cat "$text")"
  fi
  grep -qE -- "$pattern" "$text" || fail "$label: '$(head -c 300 "$text")' does not match '$pattern'"
  [ -s "$other" ] && fail "$label: also wrote on the other stream: $(head -c 300 "$other")"
done <<'TABLE'
0|--help|out|--virtual-cameras <N> +Add N simulated USB cameras \(0 to 15
0|-h|out|^Usage: .*vidora
0|--version|out|^Vidora 1\.0\.0$
0|-v|out|^Vidora 1\.0\.0$
0|--help --no-such-option|out|^Usage:
2|--virtual-cameras 99|err|^vidora: --virtual-cameras takes a number from 0 to 15, not "99"$
2|--virtual-cameras abc|err|^vidora: --virtual-cameras takes a number from 0 to 15, not "abc"$
2|--virtual-cameras -1|err|^vidora: --virtual-cameras takes a number from 0 to 15, not "-1"$
2|--virtual-cameras|err|^vidora: --virtual-cameras needs a value: a number from 0 to 15$
2|--virtual-cameras=16|err|^vidora: --virtual-cameras takes a number from 0 to 15, not "16"$
2|--no-such-option|err|^vidora: unknown option --no-such-option \(see --help\)$
2|-x|err|^vidora: unknown option -x \(see --help\)$
2|stray|err|^vidora: unexpected argument "stray" \(see --help\)$
2|-platform offscreen --virtual-cameras 99|err|^vidora: --virtual-cameras takes a number from 0 to 15
0|--list-cameras --virtual-cameras 2 --virtual-camera-name DeskCam|out|^0xFE20000012095643/vcam2.DeskCam.
2|--list-cameras --virtual-cameras 99|err|^vidora: --virtual-cameras takes a number from 0 to 15
2|--list-cameras extra|err|^vidora: unexpected argument "extra"
2|--list-cameras --no-such-option|err|^vidora: unknown option --no-such-option
2|--list-usb-devices extra|err|^vidora: unexpected argument "extra"
2|--list-usb-devices --virtual-cameras abc|err|^vidora: --virtual-cameras takes a number from 0 to 15
TABLE

# Nothing above started the application: no log was written.
[ -e "$home/Documents/app_logs" ] && fail "a refused command line started the application (log written)"

# A bad environment value is ignored with one warning, and the run goes on.
cases=$((cases + 1))
if VIDORA_VIRTUAL_CAMERAS=abc "$app" --list-usb-devices >"$home/out.txt" 2>"$home/err.txt"; then
  n="$(grep -c 'ignoring VIDORA_VIRTUAL_CAMERAS="abc" (a number from 0 to 15)' "$home/err.txt")"
  [ "$n" -eq 1 ] || fail "the bad VIDORA_VIRTUAL_CAMERAS was reported $n times: $(cat "$home/err.txt")"
else
  fail "a bad VIDORA_VIRTUAL_CAMERAS stopped the run: $(cat "$home/err.txt")"
fi

# Started where there is no display: one line saying so and how to run it, status 1,
# and Qt's own abort text ("Reinstalling the application ...") never shown. Once with no
# display named, once with one named that does not answer.
for display in "" ":97"; do
  cases=$((cases + 1))
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" >"$home/out.txt" 2>"$home/err.txt"
    rc=$?
    want='^vidora: no display found \(DISPLAY is not set\); .*xvfb-run'
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$app" >"$home/out.txt" 2>"$home/err.txt"
    rc=$?
    want='^vidora: the display ":97" cannot be opened; .*xvfb-run'
  fi
  label="no display (DISPLAY='$display')"
  [ "$rc" -eq 1 ] || fail "$label: exit $rc, expected 1: $(head -c 300 "$home/err.txt")"
  [ "$(wc -l <"$home/err.txt")" -eq 1 ] || fail "$label: not one line on standard error: $(cat "$home/err.txt")"
  grep -qE -- "$want" "$home/err.txt" || fail "$label: '$(head -c 300 "$home/err.txt")' does not match '$want'"
  grep -q 'Reinstalling' "$home/err.txt" && fail "$label: Qt's abort text was shown"
done

# An empty camera listing says so.
cases=$((cases + 1))
if "$app" --list-cameras >"$home/out.txt" 2>"$home/err.txt"; then
  if [ ! -s "$home/out.txt" ]; then
    grep -q 'no capture devices' "$home/err.txt" || fail "an empty camera listing says nothing"
  fi
else
  fail "--list-cameras failed: $(cat "$home/err.txt")"
fi
echo "$((cases - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
