#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing. Usage: scripts/deps.sh build|run|test
set -euo pipefail

build=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev libisofs-dev libudfread-dev libblkid-dev libxxhash-dev qt6-tools-dev qt6-l10n-tools libarchive-dev libtag1-dev libexiv2-dev libmediainfo-dev)
run=(xvfb xauth xdg-utils fonts-dejavu-core qt6-translations-l10n)
test=(desktop-file-utils appstream googletest python3 libgtest-dev libgmock-dev libbenchmark-dev xorriso genisoimage udftools xxhash poppler-utils imagemagick sqlite3 dosfstools exfatprogs ntfs-3g e2fsprogs plocate libarchive-tools p7zip-full ffmpeg libimage-exiftool-perl)

wanted=("${build[@]}")
case "${1:-build}" in
  run) wanted+=("${run[@]}") ;;
  test) wanted+=("${run[@]}" "${test[@]}") ;;
esac

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
