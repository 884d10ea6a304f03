#!/usr/bin/env bash
# Builds a commit's release into one directory: the .deb and the .tar.gz of the POSIX program,
# built with Debian's default flags and every hardening feature, the zip of the Windows program,
# their SHA256SUMS, and BUILDINFO, the record of what made them (the commit, the Debian release,
# the packages of the compilers and tools, the flags of each compile and link): what a rebuilder
# installs to get the same bytes. The same commit gives the same bytes wherever, whenever and by
# whomever it is built (tests/reproducible_test.sh):
#   - the release is built from a copy of the commit in a directory of release.sh's own, never
#     from the working tree (--dirty: the working tree's tracked files, marked so), so that no
#     hidden edit, untracked file or earlier build output reaches it;
#   - release.sh runs itself again in an empty environment (PATH, HOME, LC_ALL=C, TZ=UTC), so
#     that nothing of the builder's (CC, CXX, *FLAGS, DEB_*, GIT_*, GCC_*, the locale, TMPDIR,
#     a wrapper earlier in PATH) reaches git, the build or the record;
#   - the compilers are named exactly, MinGW's threads variant whatever the system's alternative
#     says, and a configuration that would change Debian's flags (/etc/dpkg/buildflags.conf)
#     stops the release.
# --rebuild builds a published release again from its commit with today's safeguards, and holds
# its packages to the sums that the repository keeps for it (releases/VERSION/SHA256SUMS).
# Needs git, CMake 3.25, g++, dpkg-dev, file, devscripts (hardening-check), g++-mingw-w64-i686,
# util-linux (flock) and, but for root, fakeroot.
# With the releaser's keys, which never come from the repository and are never printed or
# recorded, it signs: SHA256SUMS with OpenPGP (SHA256SUMS.asc, by gpg), and csidl.exe with
# Authenticode (by osslsigncode, offline: no time-stamp server, the signing time the release's
# date), before it is packed. Without keys the release is unsigned, as a rebuild is: strip the
# signature from the published csidl.exe (osslsigncode remove-signature) to compare the two.
# Usage: release.sh [--dirty] [SIGNING...] [DIR]
#        release.sh --rebuild VERSION DIR
#   SIGNING   --gpg-key KEY (or CSIDL_GPG_KEY): the OpenPGP key that signs SHA256SUMS, from the
#             keyring of GNUPGHOME or ~/.gnupg
#             --authenticode CERT KEY (or CSIDL_AUTHENTICODE_CERT and CSIDL_AUTHENTICODE_KEY):
#             the certificate (PEM) and private key that sign csidl.exe; a key that needs a
#             password reads it from the file that CSIDL_AUTHENTICODE_PASSWORD_FILE names
#   DIR       where the release goes (default: build/packages), taken from the current directory:
#             a new or empty directory, or one that release.sh made before (it holds its mark,
#             .csidl-release, and nothing else but the plain file names that the mark lists);
#             anything else stops it before it changes anything. One release.sh at a time.
#   --dirty   build the working tree's tracked files with their uncommitted changes, with a
#             version marked so (x.y.z-dirty), which cannot pass for the release
set -euo pipefail
die() { echo "release.sh: $*" >&2; exit 1; }
usage() { echo "usage: release.sh [--dirty] [DIR] | release.sh --rebuild VERSION DIR" >&2; exit 2; }
readonly clean_path=/usr/sbin:/usr/bin:/sbin:/bin

dirty=OFF rebuild=
gpg_key=${CSIDL_GPG_KEY:-}
authenticode_cert=${CSIDL_AUTHENTICODE_CERT:-} authenticode_key=${CSIDL_AUTHENTICODE_KEY:-}
password_file=${CSIDL_AUTHENTICODE_PASSWORD_FILE:-}
while (($#)); do
    case $1 in
    --dirty) dirty=ON; shift ;;
    --rebuild) (($# == 3)) || usage; rebuild=$2; shift 2 ;;
    --gpg-key) (($# >= 2)) || usage; gpg_key=$2; shift 2 ;;
    --authenticode) (($# >= 3)) || usage; authenticode_cert=$2 authenticode_key=$3; shift 3 ;;
    *) break ;;
    esac
done
(($# <= 1)) || usage
[[ ${1:-} != -* ]] || usage
[[ -z $rebuild || $rebuild =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
    die "$rebuild is no version"

# Once, in the builder's environment: where the sources and DIR are. Then again in an empty one.
if [[ ${CSIDL_RELEASE_ENVIRONMENT:-} != clean ]]; then
    source_dir=$(cd "$(dirname "$0")" && pwd -P)
    out=$(realpath -m -- "${1:-$source_dir/build/packages}")
    args=()
    [[ $dirty == ON ]] && args+=(--dirty)
    [[ -n $rebuild ]] && args+=(--rebuild "$rebuild")
    # The keys are the releaser's own: files of the repository are refused.
    keys=()
    for file in "$authenticode_cert" "$authenticode_key" "$password_file"; do
        [[ -z $file ]] && { keys+=(""); continue; }
        file=$(realpath -e -- "$file") || die "no such file: $file"
        [[ $file != "$source_dir"/* ]] || die "$file is in the repository: signing keys are the releaser's, never the repository's"
        keys+=("$file")
    done
    [[ -n ${keys[0]} && -n ${keys[1]} || -z ${keys[0]}${keys[1]} ]] ||
        die "Authenticode needs both a certificate and its key"
    exec env -i PATH="$clean_path" HOME="${HOME:-/nonexistent}" LC_ALL=C TZ=UTC \
        ${GNUPGHOME:+GNUPGHOME="$GNUPGHOME"} CSIDL_GPG_KEY="$gpg_key" \
        CSIDL_AUTHENTICODE_CERT="${keys[0]}" CSIDL_AUTHENTICODE_KEY="${keys[1]}" \
        CSIDL_AUTHENTICODE_PASSWORD_FILE="${keys[2]}" \
        CSIDL_RELEASE_ENVIRONMENT=clean CSIDL_RELEASE_SOURCES="$source_dir" \
        bash "$source_dir/release.sh" "${args[@]}" "$out"
fi
source_dir=$CSIDL_RELEASE_SOURCES
out=$1
umask 022  # the packages' files and directories are 644 and 755 whoever builds them
readonly mark=.csidl-release

# The directory: new, empty, or release.sh's own, holding nothing but the files its mark lists.
# The mark lists plain file names, each ended by a NUL, compared whole: a name with a slash, a
# dot name or a control byte is none that release.sh writes, and stops it.
# One release.sh at a time: it holds a lock on the directory from this look to its last write.
lock() {
    exec 9<"$out"
    flock -n 9 || die "another release.sh is writing into $out"
}
listed=()
new_dir=no
if [[ ! -e $out && ! -L $out ]]; then
    new_dir=yes
else
    [[ -d $out && ! -L $out ]] || die "$out is not a directory"
    lock
fi
if [[ -e $out/$mark || -L $out/$mark ]]; then
    [[ -f $out/$mark && ! -L $out/$mark ]] || die "$out/$mark is not release.sh's mark: nothing was changed"
    while IFS= read -r -d '' name; do
        [[ -n $name && $name != . && $name != .. && $name != "$mark" && $name != */* &&
            $name != *[[:cntrl:]]* ]] || die "$out/$mark lists $(printf '%q' "$name"), which release.sh never writes: nothing was changed"
        listed+=("$name")
    done <"$out/$mark"
    # Each name ended by a NUL, the last one too.
    [[ ! -s $out/$mark || $(tail -c 1 "$out/$mark" | od -An -tx1) == " 00" ]] ||
        die "$out/$mark is not release.sh's mark: nothing was changed"
fi
while IFS= read -r -d '' entry; do
    name=${entry#"$out"/}
    [[ -f $out/$mark ]] || die "$out is not empty and release.sh did not make it: name a new or empty directory"
    [[ $name == "$mark" ]] && continue
    found=no
    for known in "${listed[@]}"; do [[ $name == "$known" ]] && found=yes; done
    [[ $found == yes && -f $entry && ! -L $entry ]] ||
        die "$out holds $(printf '%q' "$name"), which release.sh did not make: nothing was changed"
done < <([[ $new_dir == yes ]] || find "$out" -mindepth 1 -maxdepth 1 -print0)

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT

# The sources: a copy of the commit, with its history for the version, in release.sh's own
# directory. A rebuild takes the commit that dated the release's section.
cd "$source_dir"
[[ $(git rev-parse --show-toplevel 2>/dev/null) == "$source_dir" ]] ||
    die "$source_dir is not a git work tree: a release is built from a commit"
sums=
if [[ -n $rebuild ]]; then
    sums=$source_dir/releases/$rebuild/SHA256SUMS
    [[ -f $sums ]] || die "the repository keeps no sums of $rebuild (releases/$rebuild/SHA256SUMS)"
    commit=$(git log -1 --format=%H -G"^## \\[${rebuild//./\\.}] - [0-9-]*[ 	]*\$" -- CHANGELOG.md)
    [[ -n $commit ]] || die "no commit dated the section of $rebuild"
else
    commit=$(git rev-parse HEAD)
    if [[ -n $(git status --porcelain --untracked-files=no) && $dirty == OFF ]]; then
        die "uncommitted changes to tracked files: commit them, or give --dirty for a build marked as not the commit's"
    fi
fi
tree=$staging/csidl
git clone -q --shared --no-checkout -- "$source_dir" "$tree"
git -C "$tree" checkout -q --detach "$commit"
if [[ $dirty == ON ]]; then
    git ls-files -z --deleted | (cd "$tree" && xargs -0 -r rm -f --)
    git ls-files -z --cached | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
        tar -xf - -C "$tree"
fi
cd "$tree"

# Debian's own flags, or no release: the commit's build asks dpkg-buildflags, which a
# buildflags.conf would change (a commit from before this check does not look itself).
status=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --status 2>&1) ||
    die "dpkg-buildflags failed: $status"
! grep -oE '[A-Z]+FLAGS \[[a-z]+\]' <<<"$status" | grep -qv '\[vendor\]$' ||
    die "dpkg-buildflags does not give Debian's own flags: a buildflags.conf sets them"
# MinGW's compilers by their threads variant, whatever the system's alternative says: a commit
# that names the compiler by the alternative's name finds this one first.
mkdir "$staging/bin"
for tool in g++ gcc; do
    ln -s "/usr/bin/i686-w64-mingw32-$tool-win32" "$staging/bin/i686-w64-mingw32-$tool"
done
build_env=(env "PATH=$staging/bin:$clean_path")
# The archives record their files' owner: root's, whoever packs them.
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(fakeroot)

# What the commit releases: its package presets named release*, in its own order (the .debs, the
# static programs and the zip; a commit of 1.1.0's time has a .tar.gz of the dynamic program).
mapfile -t presets < <("${build_env[@]}" cmake --list-presets=package 2>/dev/null |
    sed -n 's/^  "\(release[^"]*\)".*/\1/p')
((${#presets[@]})) || die "the commit has no release presets"
echo "Building $(git log -1 --format='%h (%cs)') in $tree (${presets[*]}), about a minute..."
for preset in "${presets[@]}"; do
    "${build_env[@]}" cmake --preset "$preset" --fresh -DCSIDL_DIRTY="$dirty" >"$staging/$preset.log" 2>&1 ||
        { cat "$staging/$preset.log" >&2; die "the $preset configure failed"; }
    "${build_env[@]}" cmake --build --preset "$preset" >>"$staging/$preset.log" 2>&1 ||
        { cat "$staging/$preset.log" >&2; die "the $preset build failed"; }
    if [[ $preset == release-windows-x86 && -n $authenticode_cert ]]; then
        # Signed offline at the release's date, so that the same key gives the same bytes.
        date=$(sed -n 's/^-- csidl [^ ]* (\([0-9-]*\))$/\1/p' "$staging/$preset.log" | head -n 1)
        signing=(osslsigncode sign -certs "$authenticode_cert" -key "$authenticode_key" -n csidl
                 -h sha256 -time "$(date -u -d "$date" +%s)")
        [[ -z $password_file ]] || signing+=(-readpass "$password_file")
        "${signing[@]}" -in build/release-windows-x86/csidl.exe -out "$staging/csidl.exe" \
            >>"$staging/signing.log" 2>&1 || die "signing csidl.exe failed (osslsigncode)"
        cp "$staging/csidl.exe" build/release-windows-x86/csidl.exe
    fi
    "${build_env[@]}" "${as_root[@]}" cpack --preset "$preset" -B "$staging/$preset" \
        >>"$staging/$preset.log" 2>&1 || { cat "$staging/$preset.log" >&2; die "packing $preset failed"; }
done

# What a static program holds, read from its headers and symbols (hardening-check takes a
# program without an interpreter for a library), in hardening-check's words where it has them.
static_hardening() {
    local headers dynamic symbols
    headers=$(readelf -hlW "$1") dynamic=$(readelf -dW "$1") symbols=$(readelf -sW "$1")
    if grep -q 'Type: *DYN' <<<"$headers" && ! grep -q INTERP <<<"$headers" &&
        ! grep -q NEEDED <<<"$dynamic" && grep -q 'FLAGS_1.*PIE' <<<"$dynamic"; then
        echo " Static position independent executable: yes (no interpreter, no library)"
    else
        echo " Static position independent executable: no"
    fi
    if grep -qE ' FUNC .* __stack_chk_fail$' <<<"$symbols"; then
        echo " Stack protected: yes"
    else
        echo " Stack protected: no, not found!"
    fi
    # musl has no fortified functions, and its start of a static program leaves the relocations
    # writable, whatever the header marks.
    echo " Fortify Source functions: no, the C library (musl) has none"
    if grep -q GNU_RELRO <<<"$headers"; then
        echo " Read-only relocations: marked, not applied by musl"
    else
        echo " Read-only relocations: no"
    fi
    if grep -qE 'FLAGS_1.*NOW' <<<"$dynamic"; then
        echo " Immediate binding: yes"
    else
        echo " Immediate binding: no"
    fi
}
# A released program has every hardening feature that its build can give, or there is no
# release. A .deb's program: what Debian's flags give on every release of Debian, PIE, stack
# protector, fortify, relro and immediate binding. A static one: static PIE and the stack
# protector. The rest of what is found (control flow and branch protection, which the newer
# releases add on some architectures) goes into the record. A rebuild says what its release
# lacks, and goes on: it checks the published bytes, whatever they are.
programs=()
for preset in "${presets[@]}"; do
    [[ -f build/$preset/csidl ]] || continue  # the zip's csidl.exe
    programs+=("$preset")
    if readelf -lW "build/$preset/csidl" | grep -q INTERP; then
        hardening-check "build/$preset/csidl" 2>/dev/null | sed 1d >"$staging/hardening-$preset" || true
        required=('Position Independent Executable' 'Stack protected' 'Fortify Source functions'
                  'Read-only relocations' 'Immediate binding')
    else
        static_hardening "build/$preset/csidl" >"$staging/hardening-$preset"
        required=('Static position independent executable' 'Stack protected')
    fi
    for feature in "${required[@]}"; do
        grep -q "^ $feature: yes" "$staging/hardening-$preset" && continue
        [[ -n $rebuild ]] || { cat "$staging/hardening-$preset" >&2; die "build/$preset/csidl lacks hardening: $feature"; }
        echo "release.sh: $rebuild lacks hardening: $feature" >&2
    done
done

# The record of what made the release: the tools that the builds ran and the libraries that
# make the compressed bytes, as dpkg knows their packages, and each compile's and link's flags.
mask() { sed "s|$tree|<source>|g"; }
compiler_of() { sed -n "s|^set(CMAKE_$2_COMPILER \"\(.*\)\")|\1|p" build/"$1"/CMakeFiles/*/CMake"$2"Compiler.cmake; }
compile_flags_of() {  # the flags of each of the program's compiles, as make runs them
    sed -n 's/^CXX_\(DEFINES\|FLAGS\) = //p' build/"$1"/CMakeFiles/csidl.dir/flags.make |
        tr '\n' ' ' | sed 's/^ *//; s/ *$//' | mask
}
link_of() {  # the link's flags and files, without the compiler that runs it
    tail -n 1 build/"$1"/CMakeFiles/csidl.dir/link.txt | sed 's/ -o csidl[^ ]*//; s/^[^ ]* //' | mask
}
package_of() {  # the package that holds FILE, as dpkg knows it (with its architecture)
    local file
    file=$(realpath -e -- "$1" 2>/dev/null) || return 0
    { dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true; } | sed -n '1s/: .*//p'
}
tools() {
    local preset compiler part found
    for preset in "${presets[@]}"; do
        compiler=$(compiler_of "$preset" CXX)
        realpath -e -- "$compiler"
        for part in cc1plus collect2 lto1 lto-wrapper ld as; do
            found=$("$compiler" -print-prog-name="$part")
            [[ $found == */* ]] || found=$(command -v "$found" || true)
            echo "$found"
        done
        for part in libc.so libstdc++.a libmsvcrt.a libkernel32.a; do
            "$compiler" -print-file-name="$part"
        done
        "$compiler" -print-libgcc-file-name
        # What a link names itself (a static program's C library and start files, musl's).
        for part in $(tail -n 1 build/"$preset"/CMakeFiles/csidl.dir/link.txt); do
            case $part in
            /*) [[ ! -f $part ]] || echo "$part" ;;
            -L/*) echo "${part#-L}/libc.a" ;;
            esac
        done
    done
    compiler_of release-windows-x86 RC
    command -v cmake cpack dpkg-buildflags dpkg-shlibdeps dpkg-deb file strip gzip
    [[ -z $authenticode_cert ]] || command -v osslsigncode  # its version makes the signature's bytes
    ldd "$(command -v cpack)" | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p' | grep -E 'libarchive|libz\.|liblzma|libbz2|libzstd'
}
deb_libraries() {  # the libraries whose versions make each .deb's Depends, of its architecture
    local deb architecture
    for deb in "$staging"/*/*.deb; do
        architecture=$(dpkg-deb -f "$deb" Architecture)
        dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -n "s/^ *\([a-z0-9.+-]*\).*/\1:$architecture/p"
    done
}
version=$(dpkg-deb -f "$(find "$staging/release" -maxdepth 1 -name '*.deb')" Version)
{
    echo "Format: csidl build record 3"
    echo "Source: csidl"
    echo "Version: $version"
    echo "Commit: $commit"
    echo "Uncommitted-Changes: $([[ $dirty == ON ]] && echo yes || echo no)"
    # Whether the zip's csidl.exe carries the releaser's signature, which a rebuild does not.
    echo "Authenticode-Signed: $([[ -n $authenticode_cert ]] && echo yes || echo no)"
    # shellcheck source=/dev/null
    echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Installed-Build-Depends:"
    { while read -r tool; do package_of "$tool"; done < <(tools); deb_libraries; } | sort -u |
        while read -r package; do
            dpkg-query -W -f=' ${binary:Package} (= ${Version})\n' "$package"
        done
    for preset in "${presets[@]}"; do
        echo "Compiler-$preset: $(realpath -e -- "$(compiler_of "$preset" CXX)")"
        echo "Compile-$preset: $(compile_flags_of "$preset")"
        echo "Link-$preset: $(link_of "$preset")"
    done
    for preset in "${programs[@]}"; do
        echo "Hardening-$preset:"
        sed -n 's/^ */ /; /: /p' "$staging/hardening-$preset"
    done
} >"$staging/BUILDINFO"

# Only now is the directory changed: what release.sh made before goes, and the new release in.
if [[ $new_dir == yes ]]; then
    mkdir -p -- "$(dirname "$out")"
    mkdir -- "$out" 2>/dev/null || die "$out was made by another while release.sh built: nothing was changed"
    lock
fi
for name in "${listed[@]}"; do rm -f -- "${out:?}/$name"; done
rm -f -- "${out:?}/$mark"
find "$staging" -maxdepth 2 -type f \( -name '*.deb' -o -name '*.tar.gz' -o -name '*.zip' \) \
    -exec cp {} "$out" \;
cp "$staging/BUILDINFO" "$out"
(cd "$out" && sha256sum -- *.deb *.tar.gz *.zip BUILDINFO >SHA256SUMS)
if [[ -n $gpg_key ]]; then
    gpg --batch --quiet --local-user "$gpg_key" --armor --detach-sign \
        --output "$out/SHA256SUMS.asc" "$out/SHA256SUMS" 2>"$staging/gpg.log" ||
        die "signing SHA256SUMS failed (gpg): $(grep -v -i 'passphrase' "$staging/gpg.log")"
fi
(cd "$out" && find . -mindepth 1 -maxdepth 1 -type f -printf '%f\0' | sort -z) >"$staging/mark"
cp "$staging/mark" "$out/$mark"
echo "$out:"
cat "$out/SHA256SUMS"
if [[ -n $rebuild ]]; then
    echo "Against the published sums of $rebuild:"
    (cd "$out" && sha256sum -c -- "$sums") || die "the rebuild of $rebuild differs from the published packages"
fi
