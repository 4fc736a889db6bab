#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a scratch
# root as dpkg would install it, and runs both programs from there: the
# command line's help, and the window under a virtual X server, which must
# keep its catalogue in the user's data folder (XDG_DATA_HOME), find its
# template under the scratch root's share/orvandel and stay up.
set -euo pipefail
build="$(cd "$1" && pwd)"
version="$2" # the project's version, which the package must carry
scratch="$(mktemp -d)"
xvfb_pid=""
window_pid=""
cleanup() {
  [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
deb="$(ls "$scratch"/package/orvandel_*.deb)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
  { echo "the package's version is $(dpkg-deb -f "$deb" Version), not the project's $version"; exit 1; }
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libqt6widgets6 libqt6printsupport6 libsqlite3-0 libisofs6 libudfread0; do
  grep -q "$library" <<<"$depends" || { echo "the package does not depend on $library"; exit 1; }
done

root="$scratch/root"
dpkg -x "$deb" "$root"
for file in usr/bin/orvandel usr/bin/orvandel-cli usr/bin/orvandel-cli-catalogue usr/bin/orvandel-cli-disks usr/share/orvandel/archive.temp usr/share/orvandel/help.htm \
            usr/share/applications/org.orvandel.Orvandel.desktop usr/share/metainfo/org.orvandel.Orvandel.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.orvandel.Orvandel.svg \
            usr/share/icons/hicolor/48x48/apps/org.orvandel.Orvandel.png usr/share/man/man1/orvandel-cli.1.gz; do
  [ -e "$root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done

export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" XDG_CONFIG_HOME="$scratch/home/config"
export XDG_RUNTIME_DIR="$scratch/home/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
"$root/usr/bin/orvandel-cli" --help | grep -q '^Usage: orvandel-cli'

# The window, started as the desktop entry starts it, on a display of its own.
# Xvfb picks a free display and writes its number to fd 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
  display="$(head -n1 "$scratch/display" 2>/dev/null || true)"
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$root/usr/bin/orvandel" >"$scratch/window.log" 2>&1 &
window_pid=$!
catalogue="$XDG_DATA_HOME/Orvandel/Orvandel/archive.mdb"
for _ in $(seq 100); do
  [ -s "$catalogue" ] && break
  kill -0 "$window_pid" 2>/dev/null || { echo "the window ended"; cat "$scratch/window.log"; exit 1; }
  sleep 0.1
done
[ -s "$catalogue" ] || { echo "no catalogue in the user's data folder"; cat "$scratch/window.log"; exit 1; }
sleep 1
kill -0 "$window_pid" 2>/dev/null || { echo "the window ended"; cat "$scratch/window.log"; exit 1; }
[ ! -e "$root/usr/bin/archive.mdb" ] || { echo "a catalogue was written into the program folder"; exit 1; }

# The command line finds the same catalogue.
"$root/usr/bin/orvandel-cli" list >"$scratch/list.txt"
echo "package installs and runs from a scratch root"
