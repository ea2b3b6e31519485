#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all
# are present. Run as root or with sudo.
set -euo pipefail
build_pkgs=(cmake ninja-build g++ clang libgtest-dev libgmock-dev qt6-base-dev libgl-dev libre2-dev
            qt6-tools-dev qt6-l10n-tools qt6-translations-l10n python3
            libarchive-dev libpoppler-cpp-dev pkg-config)
test_pkgs=(zip unzip p7zip-full arj gcab tar jlha-utils libarchive-tools xvfb xauth
           libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
           libclang-rt-14-dev jdupes xfsprogs)
# The tests of a worker stuck in the kernel: a FUSE file system of their own.
test_pkgs+=(libfuse3-dev fuse3)
# Packaging: the icon sizes, the Debian package and the checks of its files.
build_pkgs+=(librsvg2-bin dpkg-dev file)
test_pkgs+=(desktop-file-utils libglib2.0-bin appstream man-db bash-completion lintian)
want=("${build_pkgs[@]}")
[ "${1:-}" = "--test" ] && want+=("${test_pkgs[@]}")
missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
