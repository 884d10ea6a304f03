#!/usr/bin/env bash
# Builds this commit's release into one directory: the .deb and the .tar.gz of the POSIX program,
# built with Debian's default flags and every hardening feature, the zip of the Windows program,
# their SHA256SUMS, and BUILDINFO, the record of what made them (the commit, the Debian release,
# the packages of the compilers and tools, the flags): what a rebuilder installs to get the same
# bytes. The same commit gives the same bytes wherever, whenever and by whomever it is built
# (tests/reproducible_test.sh): the builder's environment is not passed on (CC, CXX, *FLAGS,
# DEB_*, SOURCE_DATE_EPOCH), the compilers are named exactly, and a configuration that would
# change Debian's flags (/etc/dpkg/buildflags.conf) stops the release.
# Needs git, CMake 3.25, g++, dpkg-dev, file, devscripts (hardening-check), g++-mingw-w64-i686
# and, but for root, fakeroot.
# Usage: release.sh [--dirty] [DIR]
#   DIR       where the release goes (default: build/packages), taken from the current directory:
#             a new or empty directory, or one that release.sh made before (it holds its mark,
#             .csidl-release, and nothing else but what that lists); anything else stops it
#             before it changes anything
#   --dirty   build a tree with uncommitted changes, with a version marked so (x.y.z-dirty), which
#             cannot pass for the release
set -euo pipefail
die() { echo "release.sh: $*" >&2; exit 1; }
usage() { echo "usage: release.sh [--dirty] [DIR]" >&2; exit 2; }

dirty=OFF
if [[ ${1:-} == --dirty ]]; then
    dirty=ON
    shift
fi
(($# <= 1)) || usage
[[ ${1:-} != -* ]] || usage
source_dir=$(cd "$(dirname "$0")" && pwd -P)
out=$(realpath -m -- "${1:-$source_dir/build/packages}")
readonly mark=.csidl-release

# The directory: new, empty, or release.sh's own, holding nothing it did not make.
if [[ -e $out || -L $out ]]; then
    [[ -d $out && ! -L $out ]] || die "$out is not a directory"
    while IFS= read -r -d '' entry; do
        name=${entry#"$out"/}
        [[ -f $out/$mark ]] || die "$out is not empty and release.sh did not make it: name a new or empty directory"
        [[ $name == "$mark" ]] || { [[ -f $entry && ! -L $entry ]] && grep -qxF -- "$name" "$out/$mark"; } ||
            die "$out holds $name, which release.sh did not make: nothing was changed"
    done < <(find "$out" -mindepth 1 -maxdepth 1 -print0)
fi

# The sources: a commit, unless --dirty says otherwise.
cd "$source_dir"
commit=none
if [[ $(git rev-parse --show-toplevel 2>/dev/null) == "$source_dir" ]]; then
    commit=$(git rev-parse HEAD)
    if [[ -n $(git status --porcelain --untracked-files=no) && $dirty == OFF ]]; then
        die "uncommitted changes to tracked files: commit them, or give --dirty for a build marked as not the commit's"
    fi
elif [[ $dirty == OFF ]]; then
    die "$source_dir is not a git work tree: a release is built from a commit (--dirty builds it anyway, marked)"
fi

# Everything below runs with nothing of the builder's environment but where the programs are.
clean_env=(env -i "PATH=/usr/sbin:/usr/bin:/sbin:/bin" "HOME=${HOME:-/nonexistent}" LC_ALL=C TZ=UTC)
umask 022  # the packages' files and directories are 644 and 755 whoever builds them
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
# The archives record their files' owner: root's, whoever packs them.
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(fakeroot)

for preset in release release-windows-x86; do
    "${clean_env[@]}" cmake --preset "$preset" --fresh -DCSIDL_DIRTY="$dirty" >"$staging/$preset.log" ||
        { cat "$staging/$preset.log" >&2; die "the $preset configure failed"; }
    "${clean_env[@]}" cmake --build --preset "$preset" >>"$staging/$preset.log" ||
        { cat "$staging/$preset.log" >&2; die "the $preset build failed"; }
    "${clean_env[@]}" "${as_root[@]}" cpack --preset "$preset" -B "$staging/$preset" \
        >>"$staging/$preset.log" || { cat "$staging/$preset.log" >&2; die "packing $preset failed"; }
done
# A released program has every hardening feature that Debian's flags give on every release of
# Debian, or there is no release: PIE, stack protector, fortify, relro and immediate binding.
# The rest of what hardening-check reports (control flow and branch protection, which the
# newer releases add on some architectures) goes into the record.
hardening-check build/release/csidl >"$staging/hardening" || true
for feature in 'Position Independent Executable' 'Stack protected' 'Fortify Source functions' \
    'Read-only relocations' 'Immediate binding'; do
    grep -q "^ $feature: yes" "$staging/hardening" ||
        { cat "$staging/hardening" >&2; die "build/release/csidl lacks hardening: $feature"; }
done

# The record of what made the release, from the tools that the builds used.
cache() { sed -n "s|^$2:[A-Z]*=||p" "build/$1/CMakeCache.txt" | sed "s|$source_dir|<source>|g"; }
compiler_of() { sed -n "s|^set(CMAKE_$2_COMPILER \"\(.*\)\")|\1|p" build/"$1"/CMakeFiles/*/CMake"$2"Compiler.cmake; }
flags_of() {
    local type
    type=$(cache "$1" CMAKE_BUILD_TYPE | tr '[:lower:]' '[:upper:]')
    printf '%s %s\n' "$(cache "$1" CMAKE_CXX_FLAGS)" "$(cache "$1" "CMAKE_CXX_FLAGS_$type")" |
        sed 's/^ *//; s/ *$//'

}
package_of() {  # the package that holds FILE, as dpkg knows it
    local file
    file=$(realpath -e -- "$1" 2>/dev/null) || return 0
    { dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true; } | sed -n '1s/:.*//p'
}
tools() {
    local compiler part found
    for compiler in "$(compiler_of release CXX)" "$(compiler_of release-windows-x86 CXX)"; do
        echo "$compiler"
        for part in cc1plus ld as; do
            found=$("$compiler" -print-prog-name="$part")
            [[ $found == */* ]] || found=$(command -v "$found" || true)
            echo "$found"
        done
        for part in libc.so libstdc++.a libmsvcrt.a libkernel32.a; do
            "$compiler" -print-file-name="$part"
        done
        "$compiler" -print-libgcc-file-name
    done
    compiler_of release-windows-x86 RC
    command -v cmake cpack dpkg-buildflags dpkg-shlibdeps file strip
}
version=$(dpkg-deb -f "$(find "$staging/release" -maxdepth 1 -name '*.deb')" Version)
{
    echo "Format: csidl build record 1"
    echo "Source: csidl"
    echo "Version: $version"
    echo "Commit: $commit"
    echo "Uncommitted-Changes: $([[ $dirty == ON ]] && echo yes || echo no)"
    # shellcheck source=/dev/null
    echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Installed-Build-Depends:"
    while read -r tool; do package_of "$tool"; done < <(tools) | sort -u | while read -r package; do
        dpkg-query -W -f=' ${Package} (= ${Version})\n' "$package"
    done
    for preset in release release-windows-x86; do
        echo "Compiler-$preset: $(compiler_of "$preset" CXX)"
        echo "CXXFLAGS-$preset: $(flags_of "$preset")"
        echo "LDFLAGS-$preset: $(cache "$preset" CMAKE_EXE_LINKER_FLAGS)"
    done
    echo "Hardening:"
    sed -n 's/^ */ /; /: /p' "$staging/hardening"
} >"$staging/BUILDINFO"

# Only now is the directory changed: what release.sh made before goes, and the new release in.
if [[ -f $out/$mark ]]; then
    while IFS= read -r name; do rm -f -- "${out:?}/$name"; done <"$out/$mark"
    rm -f -- "${out:?}/$mark"
fi
mkdir -p "$out"
find "$staging" -maxdepth 2 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -exec cp {} "$out" \;
cp "$staging/BUILDINFO" "$out"
(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip BUILDINFO >SHA256SUMS)
made=$(cd "$out" && ls -A)
printf '%s\n' "$made" >"$out/$mark"
echo "$out:"
cat "$out/SHA256SUMS"
