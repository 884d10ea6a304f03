#!/usr/bin/env bash
# Every shell command on README.md, BUILDING.md and HACKING.md is run as the page writes it
# (placeholders aside), here or by the test named beside it, or is marked on the page as one
# that CI does not run, with the reason ("# not run by CI: ..."). A block of commands that no
# test knows fails this test, so that a new one cannot go untried. Runs after the suites
# (tests/run_all.sh), whose build trees two of HACKING.md's commands use; the rest run in a
# clone of HEAD.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
top=$(cd "$TESTS_DIR/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q "$top" "$work/csidl"
clone=$work/csidl

# blocks PAGE: the page's ```sh blocks, each ended by a NUL.
blocks() {
    awk '/^```sh$/ { inside = 1; block = ""; next }
         inside && /^```$/ { inside = 0; printf "%s%c", block, 0; next }
         inside { block = block $0 "\n" }' "$top/$1"
}
# run DIR COMMANDS: the commands as written, in DIR.
run() {
    echo "== in ${1/#$work/<clone>}:"
    printf '%s' "$2" | sed 's/^/   /'
    (cd "$1" && bash -euo pipefail -c "$2")
}

run_command='cmake -S . -B build/default && cmake --build build/default && build/default/csidl
'
for page in BUILDING.md README.md HACKING.md; do  # the release before the check of it
    while IFS= read -r -d '' block; do
        case $block in
        *"# not run by CI: "?*) echo "== marked on $page as not run by CI: $block" ;;
        "$run_command")
            run "$clone" "$block" >"$work/report"
            [[ $(grep -c '^CSIDL_' "$work/report") -eq 57 ]] || fail "the run command printed no report"
            ;;
        $'bash tests/run_all.sh\n')
            echo "== $page's test command: what CI runs (.ci/run), and on_debian.sh in fresh systems" ;;
        $'cmake --workflow --preset native        # configure, build, test, package\n')
            echo "== $page: the first suite that tests/run_all.sh runs, as written" ;;
        $'cmake --preset windows-x86 && cmake --build --preset windows-x86\n')
            run "$clone" "$block" >/dev/null
            [[ -f $clone/build/windows-x86/csidl.exe ]] || fail "no csidl.exe"
            ;;
        "cmake -S . -B obj -DCMAKE_BUILD_TYPE=None"*)
            echo "== $page's distribution build: tests/packager_build.sh page g++ and clang++" ;;
        "cmake --preset native -DCSIDL_PACKAGE_MAINTAINER="*)
            run "$clone" "$block" >/dev/null
            grep -qxF 'CSIDL_PACKAGE_MAINTAINER:STRING=Your Name <you@example.org>' \
                "$clone/build/native/CMakeCache.txt" || fail "the maintainer was not set"
            ;;
        "bash release.sh "*)
            run "$clone" "$block" >/dev/null
            [[ -f $clone/build/packages/SHA256SUMS ]] || fail "release.sh made no release"
            ;;
        $'sha256sum -c --ignore-missing SHA256SUMS\n')
            [[ -f $clone/build/packages/SHA256SUMS ]] || fail "README.md's check needs BUILDING.md's release first"
            run "$clone/build/packages" "$block"
            ;;
        "gpg --verify SHA256SUMS.asc SHA256SUMS"$'\n'"osslsigncode verify"* | \
            "osslsigncode remove-signature"*)
            echo "== $page's signature checks: tests/signed_release_test.sh, in a release it signs" ;;
        "git clone <repository> csidl && cd csidl"$'\n'*)
            # The clone is there. The published sums hold on the Debian that built 1.1.0, 12;
            # elsewhere the rebuild must say that it differs, as the page warns.
            # shellcheck source=/dev/null
            if [[ $(. /etc/os-release && echo "$VERSION_ID") == 12 ]]; then
                run "$clone" "${block#*$'\n'}"
            elif run "$clone" "${block#*$'\n'}" >"$work/rebuild" 2>&1 ||
                ! grep -qF "differs from the published packages" "$work/rebuild"; then
                cat "$work/rebuild" >&2
                fail "the rebuild on another Debian than 12 did not say that it differs"
            fi
            ;;
        "cmake --workflow --preset native"$'\n'"ctest --preset native -R"*)
            run "$top" "${block#*$'\n'}"  # the suites ran the workflows: their build trees are there
            ;;
        *) fail "a command on $page that no test runs or marks: $block" ;;
        esac
    done < <(blocks "$page")
done
echo "Every command on the pages was run, or is run elsewhere, or is marked."
