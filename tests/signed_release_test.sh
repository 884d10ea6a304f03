#!/usr/bin/env bash
# A release signed with throwaway keys, as a releaser signs with their own: SHA256SUMS.asc
# verifies with gpg, csidl.exe in the zip verifies with osslsigncode and still runs under Wine
# with its 57 rows, and with its signature stripped it is the unsigned release's csidl.exe byte
# for byte (the pages' commands for these checks run as they are written). Signing twice gives
# the same bytes. A release without keys is unsigned and otherwise
# the same. No key, password or key file's name reaches BUILDINFO, the output or the packages,
# and a key inside the repository is refused.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'gpgconf --kill all 2>/dev/null || true; rm -rf "$work"' EXIT
git_sources "$work/csidl"
password=secret-$RANDOM$RANDOM

export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' --quick-gen-key 'csidl test <test@example.org>' ed25519 sign never
key=$(gpg --batch --list-keys --with-colons | awk -F: '$1 == "fpr" { print $10; exit }')
mkdir -m 700 "$work/keys"
printf '%s' "$password" >"$work/keys/password"
openssl req -x509 -newkey rsa:2048 -keyout "$work/keys/key.pem" -out "$work/keys/cert.pem" -days 2 \
    -subj /CN=csidl-test -passout "file:$work/keys/password" 2>/dev/null

release() {  # release DIR [ARG...]: a release of the sources into DIR, its output in DIR.log
    (cd "$work/csidl" && bash release.sh "${@:2}" "$1") >"$1.log" 2>&1 || { cat "$1.log" >&2; fail "release.sh ${*:2} failed"; }
}
export CSIDL_AUTHENTICODE_PASSWORD_FILE=$work/keys/password
signed=(--gpg-key "$key" --authenticode "$work/keys/cert.pem" "$work/keys/key.pem")
release "$work/signed" "${signed[@]}"
release "$work/again" "${signed[@]}"
unset CSIDL_AUTHENTICODE_PASSWORD_FILE
release "$work/unsigned"

cd "$work"
gpg --batch --verify signed/SHA256SUMS.asc signed/SHA256SUMS || fail "SHA256SUMS.asc does not verify"
(cd signed && sha256sum -c --quiet SHA256SUMS) || fail "the signed release's sums do not hold"
[[ ! -e unsigned/SHA256SUMS.asc ]] || fail "a release without keys has a signature"
exe_of() { unzip -p "$1"/*.zip '*/csidl.exe' >"$1.exe"; }
for dir in signed again unsigned; do exe_of "$dir"; done
osslsigncode verify -CAfile keys/cert.pem -in signed.exe >verify.log || { cat verify.log >&2; fail "csidl.exe's signature does not verify"; }
! osslsigncode verify -CAfile keys/cert.pem -in unsigned.exe >/dev/null 2>&1 || fail "the unsigned csidl.exe verifies"
cmp signed.exe again.exe || fail "signing twice gave other bytes"
for package in signed/*.deb signed/*.tar.gz; do
    cmp "$package" "unsigned/${package#signed/}" || fail "signing changed ${package#signed/}"
done
grep -qx 'Authenticode-Signed: yes' signed/BUILDINFO || fail "the record does not say it is signed"
grep -qx 'Authenticode-Signed: no' unsigned/BUILDINFO || fail "the record says an unsigned release is signed"

# The pages' commands for checking the signatures and comparing a rebuild, as they are written.
page_block() {  # page_block PAGE FIRST-WORDS: the ```sh block of PAGE that starts so
    awk -v start="$2" '/^```sh$/ { inside = 1; first = 1; block = ""; next }
        inside && /^```$/ { if (keep) { printf "%s", block; exit } inside = 0; keep = 0; next }
        inside { if (first && index($0, start) == 1) keep = 1; first = 0; block = block $0 "\n" }' \
        "$TESTS_DIR/../$1"
}
mkdir published rebuilt
cp signed.exe published/csidl.exe
cp unsigned.exe rebuilt/csidl.exe
block=$(page_block BUILDING.md "osslsigncode remove-signature")
[[ -n $block ]] || fail "BUILDING.md's comparison of a signed program is missing"
bash -euo pipefail -c "$block" >/dev/null || fail "csidl.exe without its signature is not the unsigned one"
cp keys/cert.pem signed/releaser-certificate.pem
cp signed.exe signed/csidl.exe
block=$(page_block README.md "gpg --verify")
[[ -n $block ]] || fail "README.md's check of the signatures is missing"
(cd signed && bash -euo pipefail -c "$block") || fail "README.md's check of the signatures failed"
rm signed/releaser-certificate.pem signed/csidl.exe

# Nothing of the keys in what the release wrote or printed.
secrets=("$password" "$key" "key.pem" "PRIVATE KEY" "$(sed -n 2p keys/key.pem)")
for file in signed/* signed.log; do
    for secret in "${secrets[@]}"; do
        ! grep -aqF -- "$secret" "$file" || fail "$file holds a secret: $secret"
    done
done
for package in signed/*.deb signed/*.tar.gz signed/*.zip; do
    for secret in "$password" "PRIVATE KEY"; do
        ! zgrep -aqF -- "$secret" "$package" 2>/dev/null || fail "$package holds a secret"
    done
done

# The signed program runs, in a Wine prefix of the test's own.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
wineboot -i </dev/null >/dev/null 2>&1 || fail "no Wine prefix"
wine signed.exe </dev/null >report 2>wine.err || fail "the signed csidl.exe failed: $(cat wine.err)"
wineserver -k || true
[[ $(grep -c '^CSIDL_' report) -eq 57 ]] || fail "the signed csidl.exe printed $(grep -c '^CSIDL_' report) rows"

# A key of the repository's is refused.
cp keys/key.pem "$work/csidl/key.pem"
! (cd "$work/csidl" && bash release.sh --authenticode "$work/keys/cert.pem" key.pem "$work/refused") 2>refused.log ||
    fail "a key in the repository was taken"
grep -qF "signing keys are the releaser's, never the repository's" refused.log || fail "$(cat refused.log)"
echo "Signed, verified, stripped to the unsigned bytes, and run:"
cat signed/SHA256SUMS
