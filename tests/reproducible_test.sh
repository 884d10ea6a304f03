#!/usr/bin/env bash
# The release is the same bytes wherever, whenever, by whomever and from whatever environment it
# is built: release.sh, run in two clones of this commit that lie in directories of different
# names and depths, some seconds apart, with different umasks, time zones and locales, where
# this runs as root by two users, and the second with the builder's own compilers, flags and
# Debian build options set, makes the same packages and the same build record. A difference is
# named and shown (by diffoscope where it is installed). The released program is hardened
# (release.sh checks it). The clones hold what is committed: uncommitted changes are not built
# (sources without their history are committed once, in a repository of the test's own).
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
cd "$TESTS_DIR/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# build DIR UMASK TZ LOCALE USER [VAR=VALUE...]: a clone of this commit in DIR, and its release,
# made by USER (empty: whoever runs this) with the variables given, in DIR.out.
build() {
    local dir=$1 mask=$2 zone=$3 locale=$4 user=$5
    shift 5
    local -a as_user=()
    mkdir -p "$(dirname "$dir")"
    git clone -q "$work/sources" "$dir"
    if [[ -n $user ]]; then
        chown -R "$user" "$(dirname "$dir")"
        as_user=(setpriv "--reuid=$user" "--regid=$user" --clear-groups)
    fi
    echo "== release in $dir (umask $mask, TZ=$zone, LC_ALL=$locale, user $(id -un "${user:-$(id -u)}"), $*)"
    (umask "$mask" && cd "$dir" && "${as_user[@]}" env HOME="$dir" TZ="$zone" LC_ALL="$locale" \
        LANG="$locale" "$@" bash release.sh "$dir.out")
}
git_sources "$work/sources"
build "$work/a" 0022 UTC C ""
sleep 3
other_user=
[[ $(id -u) -ne 0 ]] || other_user=65534
# The second builder's own choices, which must not reach the release: other compilers and flags,
# Debian build options, a time stamp, and a dpkg-buildflags configuration of their own.
# A Turkish locale, where [A-Z] misses the dotless I, and a path with a blank, which
# dpkg-buildflags does not map away: neither reaches the release.
second="$work/elsewhere/much/deeper/csidl copy"
mkdir -p "$work/locales"
localedef -i tr_TR -f UTF-8 "$work/locales/tr_TR.UTF-8" || fail "cannot make the Turkish locale"
mkdir -p "$work/config/dpkg"
echo 'APPEND CXXFLAGS -O0' >"$work/config/dpkg/buildflags.conf"
build "$second" 0077 Pacific/Kiritimati tr_TR.UTF-8 "$other_user" LOCPATH="$work/locales" \
    GIT_DIR="$work/nowhere" GCC_EXEC_PREFIX=/nonexistent/ CC=clang CXX=clang++ CXXFLAGS=-O0 \
    CPPFLAGS=-DNDEBUG LDFLAGS=-Wl,-z,norelro DEB_BUILD_MAINT_OPTIONS=hardening=-all \
    DEB_CXXFLAGS_APPEND=-O1 SOURCE_DATE_EPOCH=1 XDG_CONFIG_HOME="$work/config"

# The packages, their sums and the build record.
artifacts() {
    find "$1.out" -type f -printf '%P\n'
}
first=$work/a
diff <(cd "$first.out" && ls) <(cd "$second.out" && ls) >&2 || fail "the releases hold other files"
# The seven files that README.md's "Get it" names, one of each.
count=0
for pattern in 'csidl_*-1_amd64.deb' 'csidl_*-1_arm64.deb' 'csidl-*-linux-x86_64.tar.gz' \
    'csidl-*-linux-aarch64.tar.gz' 'csidl-*-win32.zip' BUILDINFO SHA256SUMS; do
    # shellcheck disable=SC2206 # the pattern is a glob, on purpose
    found=("$first.out"/$pattern)
    [[ ${#found[@]} -eq 1 && -f ${found[0]} ]] || fail "the release holds no single $pattern: $(ls "$first.out")"
    ((++count))
done
[[ $(find "$first.out" -maxdepth 1 -type f ! -name .csidl-release | wc -l) -eq $count ]] ||
    fail "the release holds more than README.md names: $(ls "$first.out")"
differ=()
while read -r artifact; do
    a=$first.out/$artifact b=$second.out/$artifact
    cmp -s "$a" "$b" && continue
    differ+=("$artifact")
    echo "== $artifact differs:" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope "$a" "$b" >&2 || true
    else
        cmp -l "$a" "$b" | head -n 20 >&2 || true
    fi
done < <(artifacts "$first" | sort)
((${#differ[@]} == 0)) || fail "built twice, these differ: ${differ[*]}"
# A development build, whose maintainer no one named, says so.
for deb in "$first.out"/*.deb; do
    [[ $(dpkg-deb -f "$deb" Maintainer) == "no maintainer, a development build <nobody@example.org>" ]] ||
        fail "$deb's maintainer: $(dpkg-deb -f "$deb" Maintainer)"
done
echo "The same bytes from both builds:"
cat "$first.out/SHA256SUMS"
