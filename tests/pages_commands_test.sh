#!/usr/bin/env bash
# Every shell command on README.md, BUILDING.md and HACKING.md is run whole as the page writes it
# (placeholders aside), here in a clone of HEAD or by the test named beside it, which finds the
# very block itself; or it is one line marked on the page as one that CI does not run, with one
# of the reasons below ("# not run by CI: ..."). A block of commands that no test knows, one that
# only begins as a known one, a second block that another test would not find, or a mark with
# another reason fails this test, so that a new command cannot go untried.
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

# The blocks that other tests run whole, found as they find them: README.md's two commands (by
# the marks above them: on_debian.sh, in fresh systems), BUILDING.md's distribution build
# (packager_build.sh) and the signature checks (signed_release_test.sh, by their first words,
# so each may stand on its page once).
readme_command() {
    awk -v marker="$1" 'index($0, marker) == 1 { found = 1; next }
                        found && /^```sh$/ { inside = 1; next }
                        inside && /^```$/ { exit }
                        inside' "$top/README.md"
}
run_command=$(readme_command '**Run command**')$'\n'
test_command=$(readme_command '**Test command**')$'\n'
distribution=$(awk '/^## A distribution.s build/ { found = 1 } found && /^```sh$/ { inside = 1; next }
                    inside && /^```$/ { exit } inside' "$top/BUILDING.md")$'\n'
# The marks' reasons: what CI cannot do on its own machine.
reasons=("it installs into the machine's own /usr/local" "it needs a real Windows")
seen=()
once() {  # once PAGE FIRST-WORDS: the first block of PAGE that starts so, and only one, is run
    local key="$1 $2"
    for known in "${seen[@]}"; do
        [[ $known != "$key" ]] || fail "a second block on $1 starts with '$2': only the first is run"
    done
    seen+=("$key")
}
for page in BUILDING.md README.md HACKING.md; do  # the release before the check of it
    while IFS= read -r -d '' block; do
        case $block in
        *"# not run by CI: "*)
            reason=${block#*# not run by CI: }
            reason=${reason%$'\n'}
            known=no
            for allowed in "${reasons[@]}"; do [[ $reason != "$allowed" ]] || known=yes; done
            [[ $known == yes && $block != *$'\n'?* ]] ||
                fail "$page marks a block as not run by CI without one of the reasons (${reasons[*]}), or with more than one line: $block"
            echo "== marked on $page as not run by CI: $block"
            ;;
        "$run_command")
            once "$page" "$block"
            run "$clone" "$block" >"$work/report"
            [[ $(grep -c '^CSIDL_' "$work/report") -eq 57 ]] || fail "the run command printed no report"
            ;;
        "$test_command")
            once "$page" "$block"
            echo "== $page's test command: run as written by on_debian.sh in a fresh Debian 13, and by CI (.ci/run)" ;;
        "$distribution")
            once "$page" "$block"
            echo "== $page's distribution build: run as written by tests/packager_build.sh page g++ and clang++" ;;
        $'cmake --workflow --preset native        # configure, build, test, package\n' | \
            "cmake --workflow --preset native"$'\n'"ctest --preset native -R"*)
            run "$clone" "$block" >"$work/workflow" 2>&1 || { cat "$work/workflow" >&2; fail "$page: $block"; }
            ;;
        $'cmake --preset windows-x86 && cmake --build --preset windows-x86\n')
            run "$clone" "$block" >/dev/null
            [[ -f $clone/build/windows-x86/csidl.exe ]] || fail "no csidl.exe"
            ;;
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
            once "$page" "${block%%$'\n'*}"
            echo "== $page's signature checks: run as written by tests/signed_release_test.sh, in a release it signs" ;;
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
        *) fail "a command on $page that no test runs or marks: $block" ;;
        esac
    done < <(blocks "$page")
done
echo "Every command on the pages was run, or is run elsewhere, or is marked."
