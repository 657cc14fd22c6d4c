#!/usr/bin/env bash
# Builds brelvox optimised and installs it. Without options for all users under /usr/local (through sudo
# unless run as root): the plug-in in lib/vst/brelvox, where hosts look, the headless build in
# lib/brelvox, the LV2 bundle in lib/lv2 and the tools in bin. With --user for the current user only:
# the plug-in in ~/.vst/brelvox and the LV2 bundle in ~/.lv2. --prefix DIR installs for all users under
# DIR instead of /usr/local.
# usage: install.sh [--user | --prefix DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
folder="$root/build"

install=(cmake --install "$folder" --strip)
case "${1:-}" in
    "") install=("${as_root[@]}" "${install[@]}") ;;
    --user) install+=(--component user --prefix "$HOME") ;;
    --prefix) install+=(--prefix "$2") ;;
    *) echo "usage: install.sh [--user | --prefix DIR]" >&2; exit 2 ;;
esac

install_packages cmake g++ libx11-dev
# A fresh build folder leaves the unit tests out; an existing one keeps its settings.
options=()
[[ -f "$folder/CMakeCache.txt" ]] || options=(-DBRELVOX_TESTS=OFF)
cmake -S "$root" -B "$folder" "${options[@]}" >/dev/null
cmake --build "$folder" -j"$(nproc)" >/dev/null
"${install[@]}"
