#!/usr/bin/env bash
# Every shell command on README.md, BUILDING.md and HACKING.md, in a block or inline in the text,
# is run whole as the page writes it (placeholders aside), here in a clone of HEAD or by the test
# named beside it, which finds the very command itself; or it is marked as one that CI does not
# run, with one of the reasons below: a block by one line "# not run by CI: ...", an inline
# command here. A command that no test knows, a block that only begins as a known one, a second
# block that another test would not find, or a mark with another reason fails this test, so that
# a new command cannot go untried.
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
run() {  # what it runs on standard error, its output on standard output
    {
        echo "== in ${1/#$work/<clone>}:"
        printf '%s\n' "${2%$'\n'}" | sed 's/^/   /'
    } >&2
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
# marked_truly COMMAND REASON: the command is one that the reason speaks of (an install into
# /usr/local; one of Windows' own programs), so that a reason cannot be put on any command.
install_pattern='^cmake --install [^;&|$`()<>]*--prefix /usr/local([[:space:]]|$)'
marked_truly() {
    case $2 in
    "${reasons[0]}") [[ $1 =~ $install_pattern ]] ;;
    "${reasons[1]}") [[ $1 =~ ^(chcp|cmd|powershell|rundll32|certutil)\  ]] ;;
    *) return 1 ;;
    esac
}
seen=()
once() {  # once PAGE FIRST-WORDS: the first block of PAGE that starts so, and only one, is run
    local key="$1 $2"
    for known in "${seen[@]}"; do
        [[ $known != "$key" ]] || fail "a second block on $1 starts with '$2': only the first is run"
    done
    seen+=("$key")
}
pages_blocks=()
for page in BUILDING.md README.md HACKING.md; do  # the release before the check of it
    while IFS= read -r -d '' block; do
        case $block in
        *"# not run by CI: "*)
            reason=${block#*# not run by CI: }
            reason=${reason%$'\n'}
            [[ $block != *$'\n'?* ]] || fail "$page marks a block of more than one line as not run by CI: $block"
            marked_truly "${block%%# not run by CI: *}" "$reason" ||
                fail "$page marks a block as not run by CI without one of the reasons (${reasons[*]}), or with one that is not the command's: $block"
            echo "== marked on $page as not run by CI: $block"
            ;;
        "$run_command")
            once "$page" "$block"
            run "$clone" "$block" >"$work/report"
            [[ $(grep -c '^CSIDL_' "$work/report") -eq 57 ]] || fail "the run command printed no report"
            # The configure's line of the version, in the form that README.md gives it.
            # shellcheck disable=SC2016 # backquotes, as the page writes them
            form=$(grep -o '`-- csidl [^`]*`' "$top/README.md" | head -n 1 | tr -d '`')
            pattern=$(sed 's/[.()]/\\&/g; s/\bN\b/[0-9]+/; s/DATE/[0-9]{4}-[0-9]{2}-[0-9]{2}/' <<<"$form")
            grep -qE "^$pattern\$" "$work/report" ||
                fail "README.md's configure line '$form' is not the run command's: $(grep '^-- csidl ' "$work/report")"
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
        [[ $block == *"# not run by CI: "* ]] || pages_blocks+=("$block")  # run, here or elsewhere
    done < <(blocks "$page")
done

# The commands written inline, in the text: a code span that begins with a program (after any
# VAR=value), and has more to it than the program's name. Each one is run here, as written (a
# placeholder given a value), after the blocks that it needs; or it is part of a block above; or
# the test named beside it finds it on the page and runs it; or it is marked with one of the
# reasons above.
inline_spans() {  # inline_spans PAGE: its code spans outside the blocks, one per line
    python3 - "$top/$1" <<'PYEOF2'
import re, sys
text = re.sub(r"(?ms)^```.*?^```$", "", open(sys.argv[1]).read())
for paragraph in re.split(r"\n\s*\n", text):
    for span in re.findall(r"`([^`]+)`", " ".join(line.strip() for line in paragraph.splitlines())):
        print(span)
PYEOF2
}
is_command() {  # is_command SPAN
    local words
    read -r -a words <<<"$1"
    local first=0
    while [[ ${words[first]:-} =~ ^[A-Z_][A-Z0-9_]*= ]]; do first=$((first + 1)); done
    local program=${words[first]:-}
    [[ -n $program && $program != -* ]] && ((${#words[@]} > 1)) || return 1
    case $program in csidl | man | chcp) return 0 ;; esac  # not on every machine that reads the page
    type -P -- "$program" >/dev/null || [[ -f $top/$program ]]
}
in_a_block() {  # in_a_block TEXT: TEXT is part of one of the blocks above, which were all run
    local block
    for block in "${pages_blocks[@]}"; do [[ $block != *"$1"* ]] || return 0; done
    return 1
}
rows() { grep -c '^CSIDL_[A-Z0-9_]*:' "$1" || true; }
csidl_path=$clone/build/default:$PATH
inline() {  # inline PAGE SPAN
    local page=$1 span=$2
    case $span in
    "apt-get update && apt-get install "*)
        echo "== $page: $span: run as written by tests/on_debian.sh, in fresh systems" ;;
    "apt-get install ./csidl_<version>-1_amd64.deb" | "apt-get remove csidl" | "man csidl" | "csidl : Depends: "*)
        echo "== $page: $span: run (or, for apt's words, held to what apt says) by tests/on_debian.sh downloads" ;;
    "gpg --import "*)
        echo "== $page: $span: run as written by tests/signed_release_test.sh" ;;
    "chcp "*)
        marked_truly "$span" "${reasons[1]}" || fail "$page: $span is marked as needing a real Windows, and is none of its programs"
        echo "== $page: $span: not run by CI: ${reasons[1]}" ;;
    "bash tests/on_debian.sh RELEASE [run]")
        # CI runs it for Debian 13 whole, and with run for Debian 11.
        for form in trixie 'bullseye run'; do
            grep -qE "(^|[[:space:]])bash tests/on_debian.sh $form\$" "$top/.ci/run" ||
                fail "$page: $span: CI (.ci/run) no longer runs it as '$form'"
        done
        echo "== $page: $span: run by CI (.ci/run), as 'trixie' and as 'bullseye run'" ;;
    "bash tests/on_debian.sh clean")
        mkdir -p "$work/runs"
        TMPDIR=$work/runs run "$clone" "$span" >/dev/null
        ;;
    "bash tests/on_debian.sh "*)
        grep -qE "(^|[[:space:]])${span//./\\.}\$" "$top/.ci/run" || fail "$page: $span: CI (.ci/run) does not run it"
        echo "== $page: $span: run by CI (.ci/run)" ;;
    "cmake --workflow --preset SUITE")
        in_a_block "${span/SUITE/native}" || fail "$page: $span: no block runs it for native"
        echo "== $page: $span: run for native in a block above" ;;
    "csidl --help")
        PATH=$csidl_path run "$clone" "$span" >"$work/help"
        PATH=$csidl_path run "$clone" csidl >"$work/plain"
        [[ $(rows "$work/help") == 57 ]] || fail "$page: $span: $(rows "$work/help") rows, not the report"
        cmp "$work/help" "$work/plain" >&2 || fail "$page: $span: not the report that csidl prints"
        ;;
    "HOME=/home/ann csidl")
        env -i PATH="$csidl_path" bash -c "$span" >"$work/ann"
        awk '$0 == "**Example report (POSIX)**" { found = 1; next }
             found && /^```$/ { if (inside) exit; inside = 1; next } inside' "$top/README.md" >"$work/page"
        diff "$work/page" "$work/ann" >&2 || fail "$page: $span does not print the example below it"
        echo "== $page: $span: the example below it"
        ;;
    "xdg-user-dir DOCUMENTS" | "xdg-user-dir NAME")
        # As the page says: an account with XDG_DOCUMENTS_DIR=/elsewhere in its environment, first
        # without a DOCUMENTS line in its file, then with one; for NAME, DOCUMENTS and MUSIC.
        local home=$work/xdg row
        mkdir -p "$home/.config" && : >"$home/.config/user-dirs.dirs"
        # shellcheck disable=SC2016 # the file's own $HOME
        for line in '' 'XDG_DOCUMENTS_DIR="$HOME/Papers"' 'XDG_MUSIC_DIR="$HOME/Sound"'; do
            [[ -z $line ]] || echo "$line" >>"$home/.config/user-dirs.dirs"
            for name in DOCUMENTS MUSIC; do
                [[ $span == *NAME || $name == DOCUMENTS ]] || continue
                xdg=$(env -i HOME="$home" XDG_DOCUMENTS_DIR=/elsewhere PATH="$PATH" bash -c "${span/NAME/$name}")
                row=CSIDL_PERSONAL
                [[ $name == DOCUMENTS ]] || row=CSIDL_MYMUSIC
                ours=$(env -i HOME="$home" XDG_DOCUMENTS_DIR=/elsewhere PATH="$csidl_path" csidl | sed -n "s|^$row: ||p")
                if [[ $name == DOCUMENTS && -z $line ]]; then
                    [[ $xdg == /elsewhere && $ours == "$home" ]] ||
                        fail "$page: $span, no DOCUMENTS line: xdg-user-dir '$xdg', csidl '$ours'; the page: /elsewhere and the home"
                elif [[ $name == DOCUMENTS || $line == *MUSIC* ]]; then
                    [[ $xdg == "$ours" && $xdg == "$home"/* ]] ||
                        fail "$page: ${span/NAME/$name} with the line '$line': xdg-user-dir '$xdg', csidl '$ours'"
                fi
            done
        done
        echo "== $page: $span: as the page says, beside csidl"
        ;;
    "cmake --preset release && cmake --build --preset release")
        run "$clone" "$span" >/dev/null
        "$clone/build/release/csidl" >"$work/release"
        [[ $(rows "$work/release") == 57 ]] || fail "$page: $span: the release build's report has $(rows "$work/release") rows"
        ;;
    "cpack --preset native" | "cpack --preset windows-x86")
        run "$clone" "$span" >"$work/cpack"
        local made
        made=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$work/cpack")
        [[ -n $made ]] || { cat "$work/cpack" >&2; fail "$page: $span made no package"; }
        if [[ $span == *windows-x86 ]]; then
            unzip -l "$made" | grep -q '/csidl\.exe$' || fail "$page: $span: no csidl.exe in $made"
        else
            [[ $made == *.deb* && $made == *.tar.gz* ]] || fail "$page: $span: not a .deb and a .tar.gz: $made"
        fi
        ;;
    "bash release.sh --help")
        run "$clone" "$span" >"$work/usage"
        for option in --dirty --maintainer --gpg-key --authenticode --timestamp --rebuild --published; do
            grep -qwF -- "$option" "$work/usage" || fail "$page: $span does not list $option"
        done
        ;;
    "bash release.sh --maintainer "*)
        run "$clone" "$span" >/dev/null
        local maintainer=${span#*--maintainer \"} deb
        maintainer=${maintainer%\"}
        for deb in "$clone"/build/packages/*.deb; do
            [[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] ||
                fail "$page: $span: $(basename "$deb")'s Maintainer is $(dpkg-deb -f "$deb" Maintainer)"
        done
        grep -qxF "Maintainer: $maintainer" "$clone/build/packages/BUILDINFO" ||
            fail "$page: $span: BUILDINFO says $(grep '^Maintainer:' "$clone/build/packages/BUILDINFO")"
        ;;
    "bash release.sh --dirty")
        # With a tracked file changed, as the page says.
        echo "# changed" >>"$clone/CHANGELOG.md"
        run "$clone" "$span" >/dev/null
        git -C "$clone" checkout -q CHANGELOG.md
        said=$(grep -E '^(Version|Uncommitted-Changes): ' "$clone/build/packages/BUILDINFO" | tr '\n' ' ')
        [[ $said == "Version: "*[-.~]dirty*"Uncommitted-Changes: yes " ]] ||
            fail "$page: $span, with a tracked file changed: not a build of uncommitted changes: $said"
        ;;
    "bash bench/run.sh" | "bash bench/choices.sh")
        run "$clone" "$span" >"$work/bench" 2>&1 || { cat "$work/bench" >&2; fail "$page: $span"; }
        ;;
    *)
        in_a_block "$span" || fail "a command on $page, inline, that no test runs or marks: $span"
        echo "== $page: $span: part of a block above" ;;
    esac
}
for page in BUILDING.md README.md HACKING.md; do
    while IFS= read -r span; do
        if is_command "$span"; then inline "$page" "$span"; fi  # not in a list: a failure stops
    done < <(inline_spans "$page")
done
echo "Every command on the pages was run, or is run elsewhere, or is marked."
