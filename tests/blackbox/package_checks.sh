#!/usr/bin/env bash
# The packages that scripts/package.sh made. The Debian package: its name and version, its contents, its
# control fields, lintian without errors, and an install into a scratch root by dpkg (unpacked, so that
# no maintainer script runs outside that root), from where the installed vsthost loads both plug-ins and
# the LV2 bundle plays.
# Each zip: unpacked, its two folders hold what they should, and that architecture's vsthost.exe loads
# both DLLs from there under Wine.
# usage: package_checks.sh ROOT WORKDIR   (packages in ROOT/build, ROOT/build-win32, ROOT/build-win64)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -eq 2 ]] || { echo "usage: package_checks.sh ROOT WORKDIR" >&2; exit 2; }
root="$1" work="$2"
rm -rf "$work"
mkdir -p "$work"
source "$here/check_support.sh"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    WINE_D3D_CONFIG="renderer=gdi"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/CMakeCache.txt")"
deb="$root/build/packages/brelvox_${version}_amd64.deb"
bank="$root/build/factory.mkzb"
kHeadlessFlags="flags: CanReplacing | IsSynth"
kEditorFlags="flags: HasEditor | CanReplacing | IsSynth"

# loads LAUNCHER VSTHOST PLUGIN FLAGS: the host loads the plug-in, which reports FLAGS and, when a
# factory bank was built, its programs rather than the built-in patch.
loads() {
    local launcher=() info
    [[ "$1" == wine ]] && launcher=(wine)
    # Into a file: a pipe would stay open while programs that Wine starts on the way hold it.
    "${launcher[@]}" "$2" info "$3" >"$work/info.txt" 2>&1 || { echo "$2 cannot load $3:"; tail -5 "$work/info.txt"; return 1; }
    info="$(tr -d '\r' <"$work/info.txt")"
    grep -qx "$4" <<<"$info" || { echo "$3: $(grep '^flags:' <<<"$info"), expected $4"; return 1; }
    if [[ -f "$bank" ]] && grep -q '^current program: 0 "Square"$' <<<"$info"; then
        echo "$3 plays the built-in patch, not the bank beside it"
        return 1
    fi
    echo "$3: $(grep '^current program:' <<<"$info")"
}

deb_contents() {
    local listing file
    listing="$(dpkg-deb -c "$deb")" || return 1
    for file in usr/lib/vst/brelvox/brelvox.so usr/lib/brelvox/brelvox-headless.so usr/bin/vsthost \
        usr/share/doc/brelvox/copyright usr/share/doc/brelvox/changelog.gz \
        usr/lib/lv2/brelvox.lv2/{brelvox.so,brelvox_ui.so,manifest.ttl,brelvox.ttl,presets.ttl}; do
        grep -q " \./$file\$" <<<"$listing" || { echo "the package lacks /$file"; return 1; }
    done
    if [[ -f "$bank" ]]; then
        grep -q ' \./usr/lib/vst/brelvox/default\.mkzb$' <<<"$listing" &&
            grep -q ' \./usr/lib/brelvox/default\.mkzb$' <<<"$listing" &&
            grep -q ' \./usr/lib/lv2/brelvox\.lv2/default\.mkzb$' <<<"$listing" || { echo "the package lacks the bank"; return 1; }
    fi
    ! grep -v ' \./usr/' <<<"$listing" | grep -v ' \./$' || { echo "files outside /usr"; return 1; }
    awk '{print $6}' <<<"$listing" | grep -v '/$'
}

deb_control() {
    local depends names package
    [[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" == "Package: brelvox Version: $version Architecture: amd64 " ]] ||
        { dpkg-deb -f "$deb" Package Version Architecture; return 1; }
    [[ -n "$(dpkg-deb -f "$deb" Maintainer)" && -n "$(dpkg-deb -f "$deb" Description)" ]] || { echo "no maintainer or description"; return 1; }
    depends="$(dpkg-deb -f "$deb" Depends)"
    echo "Depends: $depends"
    names="$(tr ',' '\n' <<<"$depends" | awk '{print $1}')"
    for package in libc6 libstdc++6 libx11-6; do
        grep -qxF "$package" <<<"$names" || { echo "no dependency on $package"; return 1; }
    done
}

deb_lintian() { lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges'; return "${PIPESTATUS[0]}"; }

deb_install() {
    local target="$work/deb-root"
    mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" "$target/var/lib/dpkg/triggers"
    touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
    # The scratch root has no libraries of its own, so its dependencies cannot be met there.
    dpkg --root="$target" --log="$work/dpkg.log" --force-depends --force-not-root --unpack "$deb" >/dev/null || return 1
    dpkg --root="$target" -s brelvox | grep -qx 'Status: install ok unpacked' || { echo "dpkg did not record brelvox"; return 1; }
    loads native "$target/usr/bin/vsthost" "$target/usr/lib/vst/brelvox/brelvox.so" "$kEditorFlags" &&
        loads native "$target/usr/bin/vsthost" "$target/usr/lib/brelvox/brelvox-headless.so" "$kHeadlessFlags" &&
        lv2_plays "$target/usr/lib/lv2"
}

# lv2_plays FOLDER: an LV2 host finds the bundle in FOLDER, and the bundle plays the demo phrase.
lv2_plays() {
    LV2_PATH="$1" lv2ls 2>/dev/null | grep -qx 'urn:tolvenar:brelvox' || { echo "lv2ls finds no brelvox in $1"; return 1; }
    "$root/build/lv2host" render "$1/brelvox.lv2" --events "$root/scripts/demo_phrase.txt" --out "$work/lv2.wav" \
        >/dev/null && "$root/build/wavcheck" sounds "$work/lv2.wav"
}

# zip_install ARCHITECTURE: the zip unpacked into a VST folder and both DLLs loaded from there.
zip_install() {
    local zip="$root/build-$1/packages/brelvox-$version-$1.zip" folder="$work/vst-$1" file
    unzip -q "$zip" -d "$folder" || return 1
    [[ "$(ls "$folder" | tr '\n' ' ')" == "brelvox brelvox-headless " ]] || { echo "top level: $(ls "$folder")"; return 1; }
    for file in brelvox/brelvox.dll brelvox/README.txt brelvox-headless/brelvox-headless.dll; do
        [[ -f "$folder/$file" ]] || { echo "the zip lacks $file"; return 1; }
    done
    if [[ -f "$bank" ]]; then
        cmp "$bank" "$folder/brelvox/default.mkzb" && cmp "$bank" "$folder/brelvox-headless/default.mkzb" || return 1
    fi
    loads wine "$root/build-$1/vsthost.exe" "$folder/brelvox/brelvox.dll" "$kEditorFlags" &&
        loads wine "$root/build-$1/vsthost.exe" "$folder/brelvox-headless/brelvox-headless.dll" "$kHeadlessFlags"
}

expect "deb-contents" deb_contents
expect "deb-control-fields" deb_control
expect "deb-lintian-no-errors" deb_lintian
expect "deb-installs-into-a-scratch-root-and-loads" deb_install
expect "zip-win32-unpacks-and-loads" zip_install win32
expect "zip-win64-unpacks-and-loads" zip_install win64
echo "packages: $failures failure(s)"
[[ $failures -eq 0 ]]
