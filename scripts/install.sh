#!/usr/bin/env bash
# Builds brelvox optimised and installs it. Without options for all users under /usr/local (through sudo
# unless run as root): the plug-in in lib/vst/brelvox, where hosts look, the headless build in
# lib/brelvox, the LV2 bundle in lib/lv2 and the tools in bin. With --user for the current user only:
# the plug-in in ~/.vst/brelvox and the LV2 bundle in ~/.lv2. --prefix DIR installs for all users under
# DIR instead of /usr/local.
#
# Everything is first installed into a staging folder beside the target; only when that is complete are
# its folders and files renamed into place, so a failure (a full disk) leaves nothing half-installed.
# The install records what it put in place, and --uninstall (with the same --user or --prefix) removes
# exactly that, with the folders the install created once they are empty.
# usage: install.sh [--user | --prefix DIR] [--uninstall]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
folder="$root/build"
usage="usage: install.sh [--user | --prefix DIR] [--uninstall]"

fail() {
    echo "install.sh: $*" >&2
    exit 2
}

prefix=/usr/local mode=all uninstall=0
while [[ $# -gt 0 ]]; do
    case "$1" in
    --user) mode=user; shift ;;
    --prefix)
        [[ $# -ge 2 && -n "$2" && "$2" != --* ]] || fail "--prefix needs a folder ($usage)"
        prefix="$2" mode=prefix
        shift 2
        ;;
    --uninstall) uninstall=1; shift ;;
    *) fail "unknown option $1 ($usage)" ;;
    esac
done

sudo_run=()
case "$mode" in
all) sudo_run=("${as_root[@]}") component=() ;;
prefix) component=() ;;
user) prefix="$HOME" component=(--component user) ;;
esac
[[ "$prefix" == /* ]] || prefix="$(pwd)/$prefix"
# The record of an install: the files and the folders it made, relative to the prefix.
record_folder="${XDG_DATA_HOME:-$HOME/.local/share}/brelvox"
[[ "$mode" == user ]] || record_folder="$prefix/share/brelvox"
record="$record_folder/installed.txt"
run() { "${sudo_run[@]}" "$@"; }

uninstall_recorded() {
    [[ -f "$record" ]] || fail "nothing recorded as installed in $record"
    local lines line
    mapfile -t lines <"$record"
    run rm -f "$record"
    # Files first, then folders deepest first, each folder only once it is empty.
    for line in "${lines[@]}"; do
        [[ "$line" == "file "* ]] && run rm -f "$prefix/${line#file }"
    done
    while IFS= read -r line; do
        run rmdir "$prefix/${line#folder }" 2>/dev/null || true
    done < <(printf '%s\n' "${lines[@]}" | grep '^folder ' | sort -r)
    run rmdir "$record_folder" 2>/dev/null || true
    echo "removed brelvox from $prefix"
}

if [[ $uninstall -eq 1 ]]; then
    uninstall_recorded
    exit 0
fi

install_packages cmake g++ libx11-dev
# A fresh build folder leaves the unit tests out; an existing one keeps its settings.
options=()
[[ -f "$folder/CMakeCache.txt" ]] || options=(-DBRELVOX_TESTS=OFF)
cmake -S "$root" -B "$folder" "${options[@]}" >/dev/null
cmake --build "$folder" -j"$(nproc)" >/dev/null

run mkdir -p "$prefix"
stage="$(run mktemp -d "$prefix/.brelvox-staging.XXXXXX")"
trap 'run rm -rf "$stage"' EXIT
DESTDIR="$stage" run cmake --install "$folder" --strip --prefix "$prefix" "${component[@]}" >/dev/null ||
    fail "the install failed; nothing was changed in $prefix"
staged="$stage$prefix"

# The units that move into place whole: a folder of brelvox's own (lib/vst/brelvox, brelvox.lv2,
# lib/brelvox) or a single file (a tool, a manual page).
units=()
while IFS= read -r path; do
    relative="${path#"$staged"/}" unit=""
    IFS=/ read -ra parts <<<"$relative"
    for ((i = 0; i < ${#parts[@]} - 1; i++)); do
        if [[ "${parts[i]}" == brelvox* ]]; then
            unit="$(IFS=/; echo "${parts[*]:0:i+1}")"
            break
        fi
    done
    [[ -n "$unit" ]] || unit="$relative"
    [[ " ${units[*]:-} " == *" $unit "* ]] || units+=("$unit")
done < <(find "$staged" -type f -o -type l | sort)

# The record lists what the install adds to what is there, so that removing it gives back the rest.
new_record="$stage/installed.txt"
: >"$new_record"
for unit in "${units[@]}"; do
    parent="$(dirname "$unit")" missing=()
    while [[ "$parent" != . && ! -d "$prefix/$parent" ]]; do
        missing+=("$parent")
        parent="$(dirname "$parent")"
    done
    for path in "${missing[@]}"; do echo "folder $path" >>"$new_record"; done
    # A bundle's own folders too (a VST3 bundle's Contents), so that removing it leaves none behind.
    [[ -d "$staged/$unit" ]] && (cd "$staged" && find "$unit" -type d) | sed 's/^/folder /' >>"$new_record"
    (cd "$staged" && find "$unit" -type f -o -type l) | sed 's/^/file /' >>"$new_record"
done
record_relative="${record#"$prefix"/}"
if [[ "$record_relative" != /* ]]; then
    parent="$(dirname "$record_relative")"
    while [[ "$parent" != . && ! -d "$prefix/$parent" ]]; do
        echo "folder $parent" >>"$new_record"
        parent="$(dirname "$parent")"
    done
fi

# Into place: a folder replaces the old one by two renames, a file by one.
for unit in "${units[@]}"; do
    run mkdir -p "$prefix/$(dirname "$unit")"
    if [[ -d "$staged/$unit" && -e "$prefix/$unit" ]]; then
        old="$(run mktemp -d "$stage/old.XXXXXX")"
        run mv -T "$prefix/$unit" "$old/unit"
    fi
    run mv -T "$staged/$unit" "$prefix/$unit"
done
# Folders an earlier install made stay recorded.
[[ -f "$record" ]] && grep '^folder ' "$record" >>"$new_record"
sort -u -o "$new_record" "$new_record"
run mkdir -p "$record_folder"
run mv -T "$new_record" "$record"
echo "installed brelvox in $prefix"
