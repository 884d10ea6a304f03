#!/usr/bin/env bash
# Builds this commit's release into one directory, with the packages' SHA256SUMS beside them:
# the .deb and the .tar.gz of the POSIX program, built with Debian's default flags (hardening
# included), and the zip of the Windows program. The same commit gives the same bytes, wherever,
# whenever and by whomever it is built (tests/reproducible_test.sh). Needs CMake 3.25, g++,
# dpkg-dev, g++-mingw-w64-i686 and, but for root, fakeroot.
# Usage: release.sh [DIR]   (default: build/packages)
set -euo pipefail
cd "$(dirname "$0")"
out=$(realpath -m "${1:-build/packages}")
export LC_ALL=C
umask 022  # the packages' directories are 755 whoever builds them
unset SOURCE_DATE_EPOCH  # the packages are dated by the release's section of CHANGELOG.md
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
# The archives record their files' owner: root's, whoever packs them.
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(fakeroot)

for preset in release release-windows-x86; do
    cmake --preset "$preset" --fresh >/dev/null
    cmake --build --preset "$preset" >/dev/null
    "${as_root[@]}" cpack --preset "$preset" -B "$staging/$preset" >/dev/null
done
rm -rf "$out"
mkdir -p "$out"
find "$staging" -maxdepth 2 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -exec cp {} "$out" \;
(cd "$out" && sha256sum -- * >SHA256SUMS)
echo "$out:"
cat "$out/SHA256SUMS"
