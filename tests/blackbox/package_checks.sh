#!/usr/bin/env bash
# The packages that scripts/package.sh made. The Debian package: its name and version, its contents, its
# control fields, no maintainer scripts, its licence, lintian without warnings, and an install into a
# scratch root by dpkg (unpacked, so that no maintainer script runs outside that root), from where the
# installed vsthost loads both plug-ins, the LV2 bundle plays, the manual pages show and the AppStream
# description is valid.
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
        usr/share/doc/brelvox/copyright usr/share/doc/brelvox/changelog.gz usr/share/man/man1/{vsthost,brelvox-patch}.1.gz \
        usr/share/metainfo/org.example.brelvox.metainfo.xml \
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

# The plug-ins are no libraries in the linker's path, so nothing calls ldconfig.
deb_without_scripts() {
    local members
    members="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sort | tr '\n' ' ')"
    [[ "$members" == "./ ./control ./md5sums " ]] || { echo "control members: $members"; return 1; }
}

# GPL-3.0-or-later: the licence's text beside the sources, and the package's copyright file in
# Debian's machine-readable form naming it.
deb_licence() {
    cmp "$root/LICENSE" /usr/share/common-licenses/GPL-3 || return 1
    dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/brelvox/copyright >"$work/copyright" || return 1
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$work/copyright" &&
        grep -qx 'License: GPL-3+' "$work/copyright" &&
        grep -q 'either version 3 of the License, or$' "$work/copyright" || { cat "$work/copyright"; return 1; }
}

deb_lintian() {
    lintian --fail-on warning "$deb" 2>&1 | grep -v 'running with root privileges'
    return "${PIPESTATUS[0]}"
}

deb_install() {
    local target="$work/deb-root"
    mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates" "$target/var/lib/dpkg/triggers"
    touch "$target/var/lib/dpkg/status" "$target/var/lib/dpkg/available"
    # The scratch root has no libraries of its own, so its dependencies cannot be met there.
    dpkg --root="$target" --log="$work/dpkg.log" --force-depends --force-not-root --unpack "$deb" >/dev/null || return 1
    dpkg --root="$target" -s brelvox | grep -qx 'Status: install ok unpacked' || { echo "dpkg did not record brelvox"; return 1; }
    loads native "$target/usr/bin/vsthost" "$target/usr/lib/vst/brelvox/brelvox.so" "$kEditorFlags" &&
        loads native "$target/usr/bin/vsthost" "$target/usr/lib/brelvox/brelvox-headless.so" "$kHeadlessFlags" &&
        lv2_plays "$target/usr/lib/lv2" && manual_pages "$target/usr/share/man" &&
        appstreamcli validate --no-net "$target/usr/share/metainfo/org.example.brelvox.metainfo.xml" >/dev/null
}

# manual_pages FOLDER: man finds and shows the page of each command there, without a warning.
manual_pages() {
    local page shown
    for page in vsthost brelvox-patch; do
        shown="$(MANPATH="$1" MANWIDTH=80 man --warnings "$page" 2>"$work/man.txt")" &&
            grep -q "^${page^^}(1)" <<<"$shown" && [[ ! -s "$work/man.txt" ]] ||
            { echo "man $page:"; cat "$work/man.txt"; head -5 <<<"$shown"; return 1; }
    done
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
    for file in brelvox/brelvox.dll brelvox/README.txt brelvox/LICENSE.txt brelvox-headless/brelvox-headless.dll; do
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
expect "deb-has-no-maintainer-scripts" deb_without_scripts
expect "deb-licence-gpl-3-or-later" deb_licence
expect "deb-lintian-no-warnings" deb_lintian
expect "deb-installs-into-a-scratch-root-and-loads" deb_install
expect "zip-win32-unpacks-and-loads" zip_install win32
expect "zip-win64-unpacks-and-loads" zip_install win64
echo "packages: $failures failure(s)"
[[ $failures -eq 0 ]]
