#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: every file where the desktop expects it,
# the desktop entry and the AppStream metainfo valid, the icon at its sizes, and the
# installed executable running with the plug-in library of the installed tree.
set -u
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix="$tmp/prefix"

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "cmake --install: $(cat "$tmp/install.log")"
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")"
id=app.vidora.Vidora

for file in bin/vidora "$libdir/vidora/libportwatch.so" "$libdir/vidora/libvidora_channel.so" \
            "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
            "share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qx 'Categories=AudioVideo;Video;Recorder;' "$prefix/share/applications/$id.desktop" || fail "categories"
# Keywords in each language of the catalogue.
for lang in "" zh ja de it fr es; do
  key="Keywords${lang:+\\[$lang\\]}"
  grep -q "^$key=..*;" "$prefix/share/applications/$id.desktop" || fail "no Keywords for '$lang'"
done
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 \
  || fail "appstreamcli validate: $(cat "$tmp/as.log")"

# The PNG icons are drawn from the SVG at their sizes (width and height from the IHDR chunk).
for size in 48 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  dims="$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not-png")' "$png")"
  [ "$dims" = "$size $size" ] || fail "${size}x${size} icon is $dims"
done

# The installed executable finds the plug-in library of the installed tree, not the
# build tree's: a relative RPATH, resolved inside the prefix.
runpath="$(readelf -d "$prefix/bin/vidora" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
[ "$runpath" = "\$ORIGIN/../$libdir/vidora" ] || fail "RUNPATH is '$runpath'"
resolved="$(env -u LD_LIBRARY_PATH ldd "$prefix/bin/vidora" | awk '$1 == "libportwatch.so" { print $3 }')"
[ "$(realpath "$resolved")" = "$(realpath "$prefix/$libdir/vidora/libportwatch.so")" ] \
  || fail "libportwatch.so resolves to '$resolved'"
out="$(env -u LD_LIBRARY_PATH "$prefix/bin/vidora" --version)" || fail "installed vidora --version failed"
[ "$out" = "Vidora 1.0.0" ] || fail "installed vidora --version printed '$out'"
echo "1 passed, 0 failed"
