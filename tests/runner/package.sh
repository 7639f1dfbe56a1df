#!/usr/bin/env bash
# The Debian package: built by cpack from the build directory into a temporary
# directory, its dependencies computed, unpacked with dpkg -x into a temporary root and
# run from there. The dynamic loader's own report shows the plug-in library comes from
# the unpacked tree, not from the build tree.
set -u
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
  XDG_CACHE_HOME="$tmp/home/.cache"
mkdir -p "$HOME"
unset VIDORA_VIRTUAL_CAMERAS LD_LIBRARY_PATH

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 \
  || fail "cpack: $(cat "$tmp/cpack.log")"
debs=("$tmp"/out/vidora_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single vidora_*.deb: $(ls "$tmp/out")"
deb="${debs[0]}"
case "$(basename "$deb")" in
  vidora_1.0.0_*.deb) ;;
  *) fail "package file $(basename "$deb")" ;;
esac

# Dependencies: computed ones (the libraries linked) beside the run-time modules.
depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libc6 libqt6core6 libqt6quick6 libgstreamer1.0-0 libudev1 qml6-module-qtquick-controls \
           gstreamer1.0-plugins-good; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$dep\b" || fail "Depends lacks $dep: $depends"
done

root="$tmp/root"
dpkg -x "$deb" "$root" || fail "dpkg -x"
for file in usr/bin/vidora usr/share/applications/app.vidora.Vidora.desktop \
            usr/share/metainfo/app.vidora.Vidora.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/app.vidora.Vidora.svg \
            usr/share/icons/hicolor/256x256/apps/app.vidora.Vidora.png; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
plugin="$(cd "$root" && find usr/lib -name 'libportwatch.so*' -type f)"
[ -n "$plugin" ] || fail "the plug-in library is not in the package"
vidora="$root/usr/bin/vidora"
# No path of the build machine in the executable's library search path.
runpath="$(readelf -d "$vidora" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
case "$runpath" in
  '$ORIGIN/'*) ;;
  *) fail "RUNPATH is '$runpath'" ;;
esac

out="$("$vidora" --version)" || fail "vidora --version failed"
[ "$out" = "Vidora 1.0.0" ] || fail "vidora --version printed '$out'"

# The plug-in library the loader maps is the unpacked one.
LD_DEBUG=libs "$vidora" --list-cameras --virtual-cameras 1 >"$tmp/cameras.txt" 2>"$tmp/loader.txt" \
  || fail "vidora --list-cameras --virtual-cameras 1 failed: $(grep -v '^ *[0-9]*:' "$tmp/loader.txt")"
grep -q 'Virtual' "$tmp/cameras.txt" || fail "no virtual camera listed: $(cat "$tmp/cameras.txt")"
loaded="$(sed -n 's/.*calling init: \(.*libportwatch\.so.*\)$/\1/p' "$tmp/loader.txt" | sort -u)"
[ -n "$loaded" ] || fail "the loader never initialised libportwatch.so"
[ "$(realpath "$loaded")" = "$(realpath "$root/$plugin")" ] || fail "libportwatch.so was loaded from $loaded"
grep -q "$build" "$tmp/loader.txt" && fail "the loader looked into the build tree: $(grep "$build" "$tmp/loader.txt" | head -3)"

# Through the plug-in's channel: the simulated camera reported as a USB device.
"$vidora" --list-usb-devices --virtual-cameras 1 >"$tmp/usb.txt" 2>/dev/null || fail "vidora --list-usb-devices failed"
grep -q '"vendorId":4617' "$tmp/usb.txt" || fail "the simulated camera is not listed: $(cat "$tmp/usb.txt")"
echo "1 passed, 0 failed"
