# Installs Debian packages that are missing, without questions; sourced by the other scripts.

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
else
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_updated=0

package_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# install_packages [--no-install-recommends] PACKAGE...
install_packages() {
    local options=() missing=() package
    if [[ "${1:-}" == --no-install-recommends ]]; then
        options+=("$1")
        shift
    fi
    for package in "$@"; do
        package_installed "$package" || missing+=("$package")
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    echo "installing ${missing[*]}"
    if [[ $apt_updated -eq 0 ]]; then
        "${as_root[@]}" apt-get update -qq && apt_updated=1
    fi
    "${as_root[@]}" apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
}

# Wine's 32-bit half needs the i386 architecture, added once.
enable_i386() {
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        "${as_root[@]}" dpkg --add-architecture i386
        apt_updated=0
    fi
}
