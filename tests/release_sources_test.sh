#!/usr/bin/env bash
# What release.sh builds is the commit, and only the commit: an edit that git is told to overlook,
# the builder's GIT_DIR naming another repository, an untracked header that would stand in for a
# system one, and an edited file in an earlier build's tree all stay out. The release of a tree
# holding all four is the same bytes as the release of a pristine clone, and its record names
# the commit, with no uncommitted changes.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git_sources "$work/pristine"
git clone -q "$work/pristine" "$work/tampered"
git clone -q "$work/pristine" "$work/other"
tree=$work/tampered

echo '.\" an edit that git overlooks' >>"$tree/csidl.1.in"
git -C "$tree" update-index --assume-unchanged csidl.1.in
git -C "$work/other" -c user.name=t -c user.email=t@example.org commit -q --allow-empty -m other
printf '%s\n' '#include_next <cstddef>' '[[gnu::used]] static const char s_shadow[] = "SHADOWED";' \
    >"$tree/cstddef"
mkdir -p "$tree/build/release"
echo 'an edited man page' | gzip -n >"$tree/build/release/csidl.1.gz"

(cd "$work/pristine" && bash release.sh "$work/pristine.out") >/dev/null
(cd "$tree" && GIT_DIR="$work/other/.git" bash release.sh "$work/tampered.out") >/dev/null
diff "$work/pristine.out/SHA256SUMS" "$work/tampered.out/SHA256SUMS" >&2 ||
    fail "the tampered tree's release differs from the commit's"
grep -qxF "Commit: $(git -C "$tree" rev-parse HEAD)" "$work/tampered.out/BUILDINFO" ||
    fail "the record names another commit: $(grep '^Commit:' "$work/tampered.out/BUILDINFO")"
grep -qxF "Uncommitted-Changes: no" "$work/tampered.out/BUILDINFO" || fail "the record says changes"
echo "The commit's release, whatever the tree held beside it:"
cat "$work/tampered.out/SHA256SUMS"
