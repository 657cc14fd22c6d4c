#!/usr/bin/env bash
# Builds the Linux plug-ins and both Windows cross-builds, optimised, and makes the packages with cpack:
# the Debian package build/packages/brelvox_VERSION_amd64.deb and the zips
# build-win32/packages/brelvox-VERSION-win32.zip and build-win64/packages/brelvox-VERSION-win64.zip.
# With --deb only the Debian package. Prints their paths.
# usage: package.sh [--deb]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
jobs="$(nproc)"
deb_only=""
case "${1:-}" in
"") ;;
--deb) deb_only=1 ;;
*) echo "usage: package.sh [--deb]" >&2; exit 2 ;;
esac

install_packages cmake g++ libx11-dev dpkg-dev file
[[ -n "$deb_only" ]] || install_packages --no-install-recommends g++-mingw-w64-i686 g++-mingw-w64-x86-64

# build FOLDER CMAKE-OPTIONS...: a fresh folder leaves the unit tests out; an existing one keeps its settings.
build() {
    local folder="$root/$1" options=()
    shift
    [[ -f "$folder/CMakeCache.txt" ]] || options=(-DBRELVOX_TESTS=OFF)
    cmake -S "$root" -B "$folder" "${options[@]}" "$@" >/dev/null
    cmake --build "$folder" -j"$jobs" >/dev/null
    (cd "$folder" && cpack >/dev/null)
}

build build
if [[ -n "$deb_only" ]]; then
    ls "$root"/build/packages/brelvox_*_amd64.deb
    exit 0
fi
# The cross-builds cannot run the patch tool, so they take the bank the Linux build made.
for target in i686:win32 x86_64:win64; do
    build "build-${target#*:}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${target%%:*}.cmake" \
        -DBRELVOX_FACTORY_BANK="$root/build/factory.mkzb"
done
ls "$root"/build/packages/brelvox_*_amd64.deb "$root"/build-win32/packages/brelvox-*-win32.zip \
    "$root"/build-win64/packages/brelvox-*-win64.zip
