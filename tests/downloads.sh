#!/usr/bin/env bash
# Makes the Linux downloads from the sources as a release makes them (the release presets and
# cpack: the .debs for amd64 and arm64, the static .tar.gz for x86-64 and ARM64), and takes each
# program out as a user gets it: into DIR/deb-amd64/usr/bin, DIR/deb-arm64/usr/bin,
# DIR/linux-x86_64/bin and DIR/linux-aarch64/bin; the packages themselves in DIR/packages.
# Usage: downloads.sh SOURCE_DIR DIR
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
sources=$1 dir=$2
# DIR is this script's own: new, or made by it before (its mark), and then made anew. Any other
# directory is refused, and nothing in it is touched.
readonly mark=.csidl-downloads
if [[ -e $dir || -L $dir ]]; then
    [[ -d $dir && ! -L $dir && -f $dir/$mark && ! -L $dir/$mark ]] ||
        fail "$dir is not a directory that downloads.sh made: nothing was changed"
    rm -rf --one-file-system -- "$dir"
fi
mkdir -p "$dir/packages"
touch "$dir/$mark"
for download in release:deb-amd64:DEB release-arm64:deb-arm64:DEB \
    release-linux-x86_64:linux-x86_64:TGZ release-linux-aarch64:linux-aarch64:TGZ; do
    IFS=: read -r preset name generator <<<"$download"
    build=$dir/build/$preset
    echo "== $preset: $name"
    (cd "$sources" && cmake --preset "$preset" -B "$build" >"$dir/$preset.log" 2>&1 &&
        cmake --build "$build" >>"$dir/$preset.log" 2>&1 &&
        cpack --config "$build/CPackConfig.cmake" -G "$generator" -B "$build/packages" \
            >>"$dir/$preset.log" 2>&1) || { cat "$dir/$preset.log" >&2; fail "$preset: no $name"; }
    mkdir "$dir/$name"
    if [[ $generator == DEB ]]; then
        dpkg-deb -x "$build"/packages/*.deb "$dir/$name"
        cp "$build"/packages/*.deb "$dir/packages/"
    else
        tar -xzf "$build"/packages/*.tar.gz --strip-components=1 -C "$dir/$name"
        cp "$build"/packages/*.tar.gz "$dir/packages/"
    fi
    file "$dir/$name"/*bin/csidl
done
