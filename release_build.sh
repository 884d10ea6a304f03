#!/usr/bin/env bash
# The build of a release, run by release.sh alone, confined (bubblewrap) to its work tree, TREE's
# folder: a read-only system, an environment of its own, nothing of the releaser's; its two
# steps, between which release.sh signs:
#   release_build.sh build TREE DIRTY MAINTAINER [VERSION]  builds the release presets of the
#                      commit in TREE, the .debs' maintainer MAINTAINER (none: a development
#                      build's placeholder, or for a rebuild of VERSION, a release that recorded
#                      none, CMake's default), and checks its programs' hardening (a rebuild
#                      says what its release lacks)
#   release_build.sh pack TREE OUT DIRTY SIGNED  packs them into OUT, a new directory, and writes
#                      BUILDINFO there, which lists each package with its sum: release.sh takes
#                      those and nothing else
# The compilers are named exactly, MinGW's threads variant whatever the system's alternative
# says, and a configuration that would change Debian's flags (/etc/dpkg/buildflags.conf) stops
# the release.
set -euo pipefail
die() { echo "release.sh: $*" >&2; exit 1; }
readonly clean_path=/usr/sbin:/usr/bin:/sbin:/bin
# Nothing but what release.sh gives, so that nothing of the caller's reaches the build.
for name in $(compgen -e); do
    case $name in
    PATH | HOME | LC_ALL | TZ | GIT_CONFIG_NOSYSTEM | GIT_CONFIG_GLOBAL | PWD | OLDPWD | SHLVL | _) ;;
    *) die "the build runs in release.sh's empty environment, which has no $name: run release.sh" ;;
    esac
done
[[ $PATH == "$clean_path" && $LC_ALL == C && $TZ == UTC ]] || die "the build runs in release.sh's environment: run release.sh"
umask 022  # the packages' files and directories are 644 and 755 whoever builds them
# The maintainer of a development build's .debs, which no one maintains.
readonly placeholder="no maintainer, a development build <nobody@example.org>"

step=$1 tree=$2
work=$(dirname "$tree")
cd "$tree"
# MinGW's compilers by their threads variant, whatever the system's alternative says: a commit
# that names the compiler by the alternative's name finds this one first.
build_env=(env "PATH=$work/bin:$clean_path")
# The archives record their files' owner: root's, whoever packs them.
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(fakeroot)

build() {
    local dirty=$1 maintainer=$2 version=$3 preset status tool
    local -a options=(-DCSIDL_DIRTY="$dirty")
    [[ -n $maintainer || -n $version ]] || maintainer=$placeholder
    [[ -z $maintainer ]] || options+=(-DCSIDL_PACKAGE_MAINTAINER="$maintainer")
    # Debian's own flags, or no release: the commit's build asks dpkg-buildflags, which a
    # buildflags.conf would change (a commit from before this check does not look itself).
    status=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --status 2>&1) ||
        die "dpkg-buildflags failed: $status"
    ! grep -oE '[A-Z]+FLAGS \[[a-z]+\]' <<<"$status" | grep -qv '\[vendor\]$' ||
        die "dpkg-buildflags does not give Debian's own flags: a buildflags.conf sets them"
    mkdir "$work/bin"
    for tool in g++ gcc; do
        ln -s "/usr/bin/i686-w64-mingw32-$tool-win32" "$work/bin/i686-w64-mingw32-$tool"
    done
    # What the commit releases: its package presets named release*, in its own order (the .debs,
    # the static programs and the zip; a commit of 1.1.0's time has a .tar.gz of the dynamic
    # program).
    "${build_env[@]}" cmake --list-presets=package 2>/dev/null |
        sed -n 's/^  "\(release[^"]*\)".*/\1/p' >"$work/presets"
    mapfile -t presets <"$work/presets"
    ((${#presets[@]})) || die "the commit has no release presets"
    echo "Building $(git log -1 --format='%h (%cs)') (${presets[*]})..."
    for preset in "${presets[@]}"; do
        "${build_env[@]}" cmake --preset "$preset" --fresh "${options[@]}" >"$work/$preset.log" 2>&1 ||
            { cat "$work/$preset.log" >&2; die "the $preset configure failed"; }
        # A release names its maintainer; only a development build (x.y.z-dev.N, x.y.z-dirty)
        # goes without one.
        if [[ $maintainer == "$placeholder" ]] &&
            grep -qE '^-- csidl [0-9]+\.[0-9]+\.[0-9]+ \(' "$work/$preset.log"; then
            die "a release names its maintainer: give --maintainer \"Name <address>\" (or CSIDL_PACKAGE_MAINTAINER)"
        fi
        "${build_env[@]}" cmake --build --preset "$preset" >>"$work/$preset.log" 2>&1 ||
            { cat "$work/$preset.log" >&2; die "the $preset build failed"; }
    done
    hardening "$version"
}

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
# What the Windows program holds, read from its header, sections and imports: the stack
# protector (its canary in the section .canary, read by the code's checks; an older release's,
# MinGW's libssp, imported CryptGenRandom), ASLR and DEP, and SHELL32 loaded at the first lookup
# rather than by the loader, which would look beside the program first.
windows_hardening() {
    local header canary reads=0
    header=$(i686-w64-mingw32-objdump -p "$1")
    yes_if() { if grep -qE "$1" <<<"$header"; then echo yes; else echo no; fi; }
    canary=$(i686-w64-mingw32-objdump -h "$1" | awk '$2 == ".canary" { print $4 }')
    [[ -z $canary ]] || reads=$(i686-w64-mingw32-objdump -d "$1" | grep -c "0x${canary#"${canary%%[!0]*}"}\b" || true)
    if ((reads >= 4)); then
        echo " Stack protected: yes (the canary in .canary, read in $reads places)"
    else
        echo " Stack protected: $(yes_if 'CryptGenRandom$')"
    fi
    echo " Address space layout randomisation: $(yes_if '^[[:space:]]+DYNAMIC_BASE$')"
    echo " Data execution prevention: $(yes_if '^[[:space:]]+NX_COMPAT$')"
    if grep -qi 'DLL Name: SHELL32.dll' <<<"$header"; then
        echo " SHELL32 from the system folder: no, imported"
    else
        echo " SHELL32 from the system folder: $(yes_if 'LoadLibraryExW$')"
    fi
}
# A released program has every hardening feature that its build can give, or there is no
# release. A .deb's program: what Debian's flags give on every release of Debian, PIE, stack
# protector, fortify, relro and immediate binding. A static one: static PIE and the stack
# protector. The rest of what is found (control flow and branch protection, which the newer
# releases add on some architectures) goes into the record. A rebuild says what its release
# lacks, and goes on: it checks the published bytes, whatever they are.
hardening() {
    local version=$1 preset feature
    local -a required
    for preset in "${presets[@]}"; do
        echo "$preset" >>"$work/programs"
        if [[ -f build/$preset/csidl.exe ]]; then
            windows_hardening "build/$preset/csidl.exe" >"$work/hardening-$preset"
            required=('Stack protected' 'Address space layout randomisation' 'Data execution prevention'
                      'SHELL32 from the system folder')
        elif readelf -lW "build/$preset/csidl" | grep -q INTERP; then
            hardening-check "build/$preset/csidl" 2>/dev/null | sed 1d >"$work/hardening-$preset" || true
            required=('Position Independent Executable' 'Stack protected' 'Fortify Source functions'
                      'Read-only relocations' 'Immediate binding')
        else
            static_hardening "build/$preset/csidl" >"$work/hardening-$preset"
            required=('Static position independent executable' 'Stack protected')
        fi
        for feature in "${required[@]}"; do
            grep -q "^ $feature: yes" "$work/hardening-$preset" && continue
            [[ -n $version ]] || { cat "$work/hardening-$preset" >&2; die "build/$preset/csidl lacks hardening: $feature"; }
            echo "release.sh: $version lacks hardening: $feature (its $preset program)" >&2
        done
    done
}

pack() {
    local out=$1 dirty=$2 signed=$3 preset package
    local -a packages
    mapfile -t presets <"$work/presets"
    for preset in "${presets[@]}"; do
        "${build_env[@]}" "${as_root[@]}" cpack --preset "$preset" -B "$work/$preset" \
            >>"$work/$preset.log" 2>&1 || { cat "$work/$preset.log" >&2; die "packing $preset failed"; }
        packages+=("$work/$preset"/*.deb "$work/$preset"/*.tar.gz "$work/$preset"/*.zip)
    done
    mkdir "$out"
    for package in "${packages[@]}"; do
        [[ ! -e $package ]] || cp -- "$package" "$out"
    done
    record "$dirty" "$signed" "${packages[@]}" >"$work/BUILDINFO"
    cp "$work/BUILDINFO" "$out"
}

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
    local signed=$1 preset compiler part found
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
    [[ $signed == no ]] || command -v osslsigncode  # its version makes the signature's bytes
    ldd "$(command -v cpack)" | sed -n 's/.* => \(\/[^ ]*\) .*/\1/p' | grep -E 'libarchive|libz\.|liblzma|libbz2|libzstd'
}
deb_libraries() {  # deb_libraries PACKAGE...: the libraries whose versions make each .deb's Depends
    local deb architecture
    for deb in "$@"; do
        [[ $deb == *.deb && -e $deb ]] || continue
        architecture=$(dpkg-deb -f "$deb" Architecture)
        dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -n "s/^ *\([a-z0-9.+-]*\).*/\1:$architecture/p"
    done
}
record() {  # record DIRTY SIGNED PACKAGE...
    local dirty=$1 signed=$2 preset package
    shift 2
    echo "Format: csidl build record 5"
    echo "Source: csidl"
    echo "Version: $(dpkg-deb -f "$(find "$work/release" -maxdepth 1 -name '*.deb')" Version)"
    echo "Maintainer: $(dpkg-deb -f "$(find "$work/release" -maxdepth 1 -name '*.deb')" Maintainer)"
    echo "Commit: $(git rev-parse HEAD)"
    echo "Uncommitted-Changes: $([[ $dirty == ON ]] && echo yes || echo no)"
    # Whether the zip's csidl.exe carries the releaser's signature.
    echo "Authenticode-Signed: $signed"
    # shellcheck source=/dev/null
    echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    # Where the build ran: what release.sh confines it with.
    echo "Build-Confinement: bubblewrap, a read-only system, no network, no key, no terminal"
    echo "Installed-Build-Depends:"
    { while read -r tool; do package_of "$tool"; done < <(tools "$signed"); deb_libraries "$@"; } | sort -u |
        while read -r package; do
            dpkg-query -W -f=' ${binary:Package} (= ${Version})\n' "$package"
        done
    for preset in "${presets[@]}"; do
        echo "Compiler-$preset: $(realpath -e -- "$(compiler_of "$preset" CXX)")"
        echo "Compile-$preset: $(compile_flags_of "$preset")"
        echo "Link-$preset: $(link_of "$preset")"
    done
    [[ ! -f $work/programs ]] || while read -r preset; do
        echo "Hardening-$preset:"
        sed -n 's/^ */ /; /: /p' "$work/hardening-$preset"
    done <"$work/programs"
    # The packages of the release, which release.sh takes, and nothing else.
    echo "Checksums-Sha256:"
    for package in "$@"; do
        [[ ! -e $package ]] || echo " $(sha256sum <"$package" | cut -d' ' -f1) $(stat -c %s "$package") ${package##*/}"
    done | sort -k 3
}

case $step in
build) build "$3" "$4" "${5:-}" ;;
pack) pack "$3" "$4" "$5" ;;
*) die "no such step: $step" ;;
esac
