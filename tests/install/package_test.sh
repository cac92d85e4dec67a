#!/bin/sh
# Makes the Debian package from a build folder's installed files (nothing
# is compiled again), unpacks it into a scratch root with dpkg -x, checks
# that every file is where the desktop looks for it, then starts the
# unpacked program under a virtual X server on a database and waits for
# its window.
#
# Arguments: the build folder, the program's AppStream id, then the icon
# sizes. Everything it makes goes into a fresh private folder under the
# temporary folder, so that runs at the same time keep apart; the folder is
# removed when the test passes and kept (and named) when it fails.
set -eu
build=$1
id=$2
shift 2
sources=$(cd "$(dirname "$0")/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/orvane-package-test.XXXXXX")

fail() {
    echo "FAIL: $*" >&2
    echo "(what the test made is kept in $work)" >&2
    exit 1
}

# ---- the package ----
if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack could not make the package"
fi
deb=$(ls "$work"/out/orvane_*.deb)
echo "Package: $(basename "$deb")"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
# The dependencies come from the libraries the program links, and the
# sqlite3 shell, which recovers damaged files.
for lib in libqt6widgets6 libqt6gui6 libqt6core6 libsqlite3-0 libsodium23 libc6 sqlite3; do
    echo "$depends" | grep -q "\b$lib\b" || fail "the package does not depend on $lib"
done

# Debian's package checker: no error or warning, and the program carries
# the hardening Debian's own packages have.
if command -v lintian >/dev/null; then
    lintian --display-info "$deb" >"$work/lintian.log" 2>&1 || true
    if grep -E '^(E|W): |hardening-' "$work/lintian.log"; then
        fail "lintian finds fault with the package"
    fi
fi

root="$work/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"
for f in "$root/usr/bin/orvane" "$share/applications/orvane.desktop" \
    "$share/metainfo/$id.metainfo.xml" "$share/man/man1/orvane.1.gz" \
    "$share/doc/orvane/copyright" "$share/doc/orvane/changelog.gz"; do
    [ -f "$f" ] || fail "missing from the package: ${f#"$root"}"
done
gzip -t "$share/man/man1/orvane.1.gz" || fail "the manual page is not a valid gzip file"
# Every data file the program loads by name.
for f in "$sources"/resources/*; do
    [ -f "$share/orvane/resources/$(basename "$f")" ] ||
        fail "data file missing from the package: $(basename "$f")"
done
# The installed program is complete in itself: every library it needs is
# found, and it looks for none in a build folder.
if ldd "$root/usr/bin/orvane" | grep -q "not found"; then
    ldd "$root/usr/bin/orvane"
    fail "the installed program misses a library"
fi
if readelf -d "$root/usr/bin/orvane" | grep -Eq "RPATH|RUNPATH"; then
    fail "the installed program has a library search path: $(readelf -d "$root/usr/bin/orvane" | grep -E 'RPATH|RUNPATH')"
fi

# ---- what the desktop reads ----
entry="$share/applications/orvane.desktop"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ "$icon" = orvane ] || fail "the desktop entry's icon is \"$icon\", not the theme's name orvane"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
[ -x "$root/usr/bin/$exec_name" ] || fail "the desktop entry starts $exec_name, which is not in usr/bin"
for size in "$@"; do
    png="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon in the icon theme"
    # A PNG's width and height: big-endian 32-bit numbers at bytes 16 and 20.
    dims=$(od -An -tu1 -j16 -N8 "$png" |
        awk '{ printf "%dx%d", $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done
# The software centre shows the metainfo for the desktop entry it names,
# and both tell the same file types.
meta="$share/metainfo/$id.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">orvane.desktop</launchable>" "$meta" ||
    fail "the metainfo does not name the desktop entry orvane.desktop"
entry_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n' | sed '/^$/d' | sort)
meta_types=$(sed -n 's:.*<mediatype>\(.*\)</mediatype>.*:\1:p' "$meta" | sort)
[ -n "$entry_types" ] && [ "$entry_types" = "$meta_types" ] ||
    fail "the desktop entry's file types ($entry_types) differ from the metainfo's ($meta_types)"

# ---- the unpacked program on a database ----
database="$work/people.sqlite"
sqlite3 "$database" "CREATE TABLE person (id INTEGER PRIMARY KEY, name TEXT);
    INSERT INTO person (name) VALUES ('Ada'), ('Brook');"
HOME="$work/home"
XDG_DATA_HOME="$work/home/data"
export HOME XDG_DATA_HOME
mkdir -p "$HOME"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

app=""
xvfb=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    return 0
}
trap cleanup EXIT
# The server picks a free display and writes its number once it is ready
# (-noreset: it stays up between clients instead of resetting itself).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
    2>"$work/xvfb.log" &
xvfb=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
        cat "$work/xvfb.log"
        fail "the virtual X server did not start"
    fi
    sleep 0.1
done
DISPLAY=:$(cat "$work/display")
export DISPLAY

"$root/usr/bin/orvane" "$database" >"$work/orvane.log" 2>&1 &
app=$!
# The database's window bears the file's name.
if ! window=$(timeout 90 xdotool search --sync --onlyvisible --name '^people\.sqlite$'); then
    cat "$work/orvane.log"
    fail "the installed program showed no window for the database"
fi
kill -0 "$app" 2>/dev/null || fail "the installed program ended"
echo "The installed program shows window $window: $(xdotool getwindowname "$window")"
cleanup
trap - EXIT
rm -rf "$work"
echo "PASS"
