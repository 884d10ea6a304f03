#!/usr/bin/env bash
# What release.sh builds is the commit, and only the commit: the builder's GIT_DIR naming another
# repository, an untracked header that would stand in for a system one, and an edited file in an
# earlier build's tree all stay out; so does the releaser's git configuration (the user's and a
# system one: line ends converted, a smudge filter, a hook that edits the checkout, attributes),
# the repository's own (a clean filter that git status would run), and an environment that
# tries to pass for release.sh's clean one (an `env` earlier in PATH that adds git
# configuration, an exported function, the variable that once skipped the re-run, with compiler
# flags). The release of a tree holding all of these is the same bytes as the release of a
# pristine clone, and its record names the commit, with no uncommitted changes; nothing of the
# repository's configuration ran. A repository whose object store was rewritten in place (a
# blob that holds other bytes than its name says, which git status does not see) is no source.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git_sources "$work/pristine"
git clone -q "$work/pristine" "$work/tampered"
git clone -q "$work/pristine" "$work/other"
tree=$work/tampered

# A filter of the repository's own configuration, which git status runs on a file whose time
# changed.
printf '%s\n' '[filter "repository"]' "    clean = touch $work/filtered; cat" >>"$tree/.git/config"
echo '* filter=repository' >"$tree/.git/info/attributes"
touch -d '1 hour ago' "$tree/CHANGELOG.md"
git -C "$work/other" -c user.name=t -c user.email=t@example.org commit -q --allow-empty -m other
printf '%s\n' '#include_next <cstddef>' '[[gnu::used]] static const char s_shadow[] = "SHADOWED";' \
    >"$tree/cstddef"
mkdir -p "$tree/build/release"
echo 'an edited man page' | gzip -n >"$tree/build/release/csidl.1.gz"

# The releaser's git configuration, which steers a plain clone.
home=$work/home
mkdir -p "$home/.config/git" "$work/hooks" "$work/bin"
printf '%s\n' '[core]' '    autocrlf = true' "    hooksPath = $work/hooks" '[filter "steer"]' \
    '    smudge = sed s/CSIDL_PERSONAL/CSIDL_STEERED/' '    clean = cat' >"$home/.gitconfig"
printf '%s\n' '* text=auto eol=crlf' 'csidl.cpp filter=steer' >"$home/.config/git/attributes"
printf '%s\n' '#!/bin/sh' 'echo "// hooked" >>csidl.cpp' >"$work/hooks/post-checkout"
# shellcheck disable=SC2016 # the wrapper's own "$@"
printf '%s\n' '#!/bin/sh' \
    'exec /usr/bin/env GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=core.autocrlf GIT_CONFIG_VALUE_0=true "$@"' \
    >"$work/bin/env"
chmod +x "$work/hooks/post-checkout" "$work/bin/env"
HOME=$home git clone -q "$work/pristine" "$work/steered"
{ grep -q CSIDL_STEERED "$work/steered/csidl.cpp" && grep -q hooked "$work/steered/csidl.cpp" &&
    grep -q $'\r$' "$work/steered/CHANGELOG.md"; } || fail "the configuration does not steer a plain clone"

(cd "$work/pristine" && bash release.sh "$work/pristine.out") >/dev/null
(cd "$tree" && HOME=$home GIT_CONFIG_SYSTEM=$home/.gitconfig GIT_DIR="$work/other/.git" \
    PATH="$work/bin:$PATH" CSIDL_RELEASE_ENVIRONMENT=clean CXXFLAGS=-fno-inline \
    env 'BASH_FUNC_git%%=() { command git -c core.autocrlf=true "$@"; }' bash release.sh "$work/tampered.out") >/dev/null
diff "$work/pristine.out/SHA256SUMS" "$work/tampered.out/SHA256SUMS" >&2 ||
    fail "the tampered tree's release differs from the commit's"
grep -qxF "Commit: $(git -C "$tree" rev-parse HEAD)" "$work/tampered.out/BUILDINFO" ||
    fail "the record names another commit: $(grep '^Commit:' "$work/tampered.out/BUILDINFO")"
grep -qxF "Uncommitted-Changes: no" "$work/tampered.out/BUILDINFO" || fail "the record says changes"
[[ ! -e $work/filtered ]] || fail "release.sh ran a filter of the repository's configuration"

# The blob of csidl.1.in rewritten in the object store: its working tree file and git status as
# before.
git clone -q --no-local "$work/pristine" "$work/rewritten"
mv "$work/rewritten/.git/objects/pack" "$work/pack"
mkdir "$work/rewritten/.git/objects/pack"
git -C "$work/rewritten" unpack-objects -q <"$work"/pack/*.pack
blob=$(git -C "$work/rewritten" rev-parse HEAD:csidl.1.in)
chmod u+w "$work/rewritten/.git/objects/${blob:0:2}/${blob:2}"
python3 -c 'import sys, zlib; data = b".TH OTHER 1\n"; open(sys.argv[1], "wb").write(zlib.compress(b"blob %d\0" % len(data) + data))' \
    "$work/rewritten/.git/objects/${blob:0:2}/${blob:2}"
[[ -z $(git -C "$work/rewritten" status --porcelain) ]] || fail "the rewritten object shows in git status"
status=0
(cd "$work/rewritten" && bash release.sh "$work/rewritten.out") >"$work/rewritten.log" 2>&1 || status=$?
{ [[ $status -eq 1 ]] && grep -qF "cloning $work/rewritten failed" "$work/rewritten.log" && [[ ! -e $work/rewritten.out ]]; } ||
    fail "a rewritten object was taken for the commit's (status $status): $(cat "$work/rewritten.log")"
echo "The commit's release, whatever the tree held beside it:"
cat "$work/tampered.out/SHA256SUMS"
