#!/usr/bin/env bash
# scripts/install.sh of the Linux build ROOT/build into a scratch root (--prefix SCRATCH/usr/local) and,
# with --user, into a scratch home. Each install must leave exactly one brelvox where Ardour's scanner
# looks, and it must be the editor build: for the prefix, Ardour's own default LXVST search path taken
# under the scratch root; for one user, ~/.vst under the scratch home. The scanner looks at every .so
# file below those folders.
# usage: install_checks.sh ROOT WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -eq 2 ]] || { echo "usage: install_checks.sh ROOT WORKDIR" >&2; exit 2; }
build="$1/build" installer="$1/scripts/install.sh" work="$2"
rm -rf "$work"
mkdir -p "$work"
source "$here/check_support.sh"
kUniqueId=1651664236

# plugin_folder FOLDER PLUGIN: FOLDER holds PLUGIN and, when the build made one, the factory bank as
# default.mkzb.
plugin_folder() {
    [[ -f "$1/$2" ]] || { echo "missing $1/$2"; return 1; }
    if [[ -f "$build/factory.mkzb" ]]; then
        cmp "$build/factory.mkzb" "$1/default.mkzb" || return 1
        echo "$1: $2 and the factory bank"
    else
        echo "$1: $2"
    fi
}

# scan FOLDER...: the scanner's report on every .so below the folders; exactly one must be brelvox's
# editor build.
scan() {
    local folder plugin found=0 report
    # The scanner ignores files younger than a second.
    sleep 1
    for folder in "$@"; do
        [[ -d "$folder" ]] || continue
        while IFS= read -r plugin; do
            report="$(XDG_CACHE_HOME="$work/scanner-cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
                timeout 60 /usr/lib/ardour7/ardour-vst-scanner -v -f "$plugin" 2>&1 | grep '<VST2Info')"
            if grep -q "id=\"$kUniqueId\"" <<<"$report"; then
                echo "found brelvox: $plugin"
                grep -q 'has_editor="1"' <<<"$report" || { echo "$plugin is not the editor build"; return 1; }
                found=$((found + 1))
            fi
        done < <(find "$folder" -name '*.so' | sort)
    done
    [[ $found -eq 1 ]] || { echo "found $found brelvox plug-ins, expected 1"; return 1; }
}

# Ardour's default search path, read from Ardour itself with an empty configuration.
default_search_path() {
    mkdir -p "$work/ardour-home" "$work/ardour-config"
    HOME="$work/ardour-home" XDG_CONFIG_HOME="$work/ardour-config" timeout 60 ardour7-lua \
        "$here/ardour/search_path.lua" 2>/dev/null | grep '^/' | tail -n 1
}

prefix_install() {
    local root="$work/root" path folders=() folder
    bash "$installer" --prefix "$root/usr/local" >"$work/prefix-install.log" 2>&1 || { cat "$work/prefix-install.log"; return 1; }
    plugin_folder "$root/usr/local/lib/vst/brelvox" brelvox.so &&
        plugin_folder "$root/usr/local/lib/brelvox" brelvox-headless.so || return 1
    [[ -x "$root/usr/local/bin/vsthost" ]] || { echo "missing $root/usr/local/bin/vsthost"; return 1; }
    path="$(default_search_path)"
    [[ -n "$path" ]] || { echo "Ardour printed no search path"; return 1; }
    echo "Ardour's default LXVST search path: $path"
    IFS=: read -ra folders <<<"$path"
    scan "${folders[@]/#/$root}"
}

user_install() {
    local home="$work/home"
    HOME="$home" bash "$installer" --user >"$work/user-install.log" 2>&1 ||
        { cat "$work/user-install.log"; return 1; }
    plugin_folder "$home/.vst/brelvox" brelvox.so || return 1
    if [[ -d "$build/brelvox.lv2" ]]; then
        plugin_folder "$home/.lv2/brelvox.lv2" brelvox.so || return 1
    fi
    [[ -z "$(find "$home" -name 'brelvox-headless*')" ]] || { echo "the headless build is in the home folder"; return 1; }
    scan "$home/.vst"
}

expect "install-under-a-prefix" prefix_install
expect "install-for-one-user" user_install
echo "install: $failures failure(s)"
[[ $failures -eq 0 ]]
