#!/bin/sh
# Installs the build into a staging folder as a package would (prefix /usr) and checks what landed:
# both programs, the desktop entry and the metainfo (each passing its validator), and the icon as SVG
# and as PNGs of the sizes their folders name.
#   check-install.sh <build dir> <staging dir> <app id>
set -eu
build=$1
stage=$2
app_id=$3
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
usr="$stage/usr"
status=0
fail() { echo "check-install: $*" >&2; status=1; }

for program in tallisk-watch tallisk-report; do
  [ -x "$usr/bin/$program" ] || fail "bin/$program is missing or not executable"
done
desktop="$usr/share/applications/$app_id.desktop"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
[ -f "$desktop" ] && desktop-file-validate "$desktop" || fail "$desktop does not validate"
[ -f "$metainfo" ] && appstreamcli validate --no-net --pedantic "$metainfo" || fail "$metainfo does not validate"
grep -q "^Exec=tallisk-watch$" "$desktop" || fail "the desktop entry does not start the installed program"
grep -q "^Icon=$app_id$" "$desktop" || fail "the desktop entry does not name the icon"
[ -f "$usr/share/icons/hicolor/scalable/apps/$app_id.svg" ] || fail "the scalable icon is missing"
for size in 16 24 32 48 64 128 256 512; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  if [ ! -f "$png" ]; then
    fail "the ${size}px icon is missing"
    continue
  fi
  # The PNG header holds the width and height as big-endian words at bytes 16 and 20.
  actual=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not-a-png")' "$png")
  [ "$actual" = "${size}x${size}" ] || fail "the ${size}px icon is $actual"
done
# The installed programs run from where they were installed.
"$usr/bin/tallisk-report" --help >/dev/null 2>&1 || fail "the installed tallisk-report does not run"
exit $status
