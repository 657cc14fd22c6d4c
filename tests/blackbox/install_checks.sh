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

# listing FOLDER: every path below FOLDER.
listing() { (cd "$1" && find . | sort); }

# A value left out or an unknown option is named; nothing is installed.
install_refusals() {
    local output
    output="$(bash "$installer" --prefix 2>&1)" && return 1
    grep -qF -- "--prefix needs a folder" <<<"$output" || { echo "$output"; return 1; }
    output="$(bash "$installer" --prefx "$work/x" 2>&1)" && return 1
    grep -qF -- "unknown option --prefx" <<<"$output" || { echo "$output"; return 1; }
}

# With the disk full before the largest file is in (a file size limit just below it), the install fails
# and the target is as it was, without a staging folder.
full_disk_installs_nothing() {
    local root="$work/full" largest
    mkdir -p "$root/usr/local/bin" && echo mine >"$root/usr/local/bin/other" && listing "$root" >"$work/full.before"
    largest=$(stat -c %s "$build/brelvox.so" "$build/brelvox.lv2/brelvox.so" 2>/dev/null | sort -n | tail -n 1)
    (trap '' XFSZ; ulimit -f $((largest / 1024 - 1)); bash "$installer" --prefix "$root/usr/local") >"$work/full.log" 2>&1 &&
        { echo "the install did not fail"; return 1; }
    listing "$root" | diff "$work/full.before" - || { cat "$work/full.log"; return 1; }
}

# --uninstall removes exactly what the install added, under a prefix and for one user.
uninstall_removes_what_was_installed() {
    local root="$work/again" home="$work/again-home"
    mkdir -p "$root/usr/local/bin" "$home/.lv2/other.lv2" && echo mine >"$root/usr/local/bin/other" &&
        echo mine >"$home/.lv2/other.lv2/manifest.ttl" && listing "$root" >"$work/again.before" &&
        listing "$home" >"$work/again-home.before" || return 1
    bash "$installer" --prefix "$root/usr/local" >/dev/null && [[ -f "$root/usr/local/lib/vst/brelvox/brelvox.so" ]] &&
        bash "$installer" --prefix "$root/usr/local" >/dev/null &&
        bash "$installer" --prefix "$root/usr/local" --uninstall >/dev/null || return 1
    listing "$root" | diff "$work/again.before" - || return 1
    HOME="$home" XDG_DATA_HOME= bash "$installer" --user >/dev/null && [[ -f "$home/.vst/brelvox/brelvox.so" ]] &&
        HOME="$home" XDG_DATA_HOME= bash "$installer" --user --uninstall >/dev/null || return 1
    listing "$home" | diff "$work/again-home.before" -
}

expect "install-under-a-prefix" prefix_install
expect "install-for-one-user" user_install
# The installs above leave the build up to date, so that the limit below meets only the install.
expect "install-refusals" install_refusals
expect "full-disk-installs-nothing" full_disk_installs_nothing
expect "uninstall-removes-what-was-installed" uninstall_removes_what_was_installed
echo "install: $failures failure(s)"
[[ $failures -eq 0 ]]
