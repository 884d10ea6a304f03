#!/usr/bin/env bash
# A release signed with throwaway keys, as a releaser signs with their own, of a release commit
# (1.2.0, in a repository of the test's own) whose build looks for the keys and packs whatever it
# finds, in any encoding:
#   - the build finds nothing: no key's variable, file, keyring or agent, and no process of
#     release.sh's (the same look, run here, finds them all);
#   - SHA256SUMS.asc verifies with gpg (its key's passphrase read from a file); csidl.exe in the
#     zip verifies with osslsigncode and still runs under Wine with its 57 rows, and with its
#     signature stripped it is the unsigned release's csidl.exe byte for byte (the pages'
#     commands for these checks run as they are written). Signing twice gives the same bytes;
#     a release without keys is unsigned and otherwise the same;
#   - a signature time-stamped by an authority (one of the test's own, on 127.0.0.1) still
#     verifies once the certificate has expired, and one without a time stamp does not;
#   - a time stamp for other bytes, or one that is not of now, and a certificate that is not valid
#     today (though the commit lies within its life) stop the release; so does a commit whose
#     time lies outside the certificate's life;
#   - the paths of the keys and of GNUPGHOME are those given from where release.sh is run, not
#     the repository's files of the same names;
#   - the sums and BUILDINFO committed under releases/1.2.0, the rebuild of 1.2.0 against the
#     published zip gives the published release, byte for byte;
#   - no key, password or key file's name reaches BUILDINFO, the output or the packages, and a
#     key inside the repository is refused.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
authority=''
trap '[[ -z $authority ]] || kill "$authority"; gpgconf --kill all 2>/dev/null || true; rm -rf "$work"' EXIT
clone=$work/csidl
git_sources "$clone"
commit() { git -C "$clone" -c user.name=t -c user.email=t@example.org commit -q "$@"; }
password=secret-$RANDOM$RANDOM
passphrase=phrase-$RANDOM$RANDOM

export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME" "$work/keys"
printf '%s' "$password" >"$work/keys/password"
printf '%s' "$passphrase" >"$work/keys/passphrase"
gpg --batch --quiet --pinentry-mode loopback --passphrase-file "$work/keys/passphrase" \
    --quick-gen-key 'csidl test <test@example.org>' ed25519 sign never
key=$(gpg --batch --list-keys --with-colons | awk -F: '$1 == "fpr" { print $10; exit }')
gpg --batch --armor --export "$key" >"$work/keys/releaser.asc"
openssl req -x509 -newkey rsa:2048 -keyout "$work/keys/key.pem" -out "$work/keys/cert.pem" -days 2 \
    -subj /CN=csidl-test -passout "file:$work/keys/password" 2>/dev/null

# The release commit: 1.2.0 dated today, committed within the certificate's life, and a build
# step that looks for the keys as a hostile commit would and installs what it finds.
cat >"$clone/probe.sh" <<EOF
#!/bin/sh
echo "looked as \$(id -u)"
env | grep -iE 'CSIDL_|GNUPG|GPG|KEY|PASS' | sed 's/^/variable: /'
# The files that variables and processes name (their command lines and environments), and the
# keyrings where gpg keeps them.
for process in /proc/[0-9]*; do
    { tr '\\000' '\\n' <"\$process/environ"; } 2>/dev/null | grep -E '^CSIDL_(GPG|AUTHENTICODE)' |
        sed "s|^|process \$process: |"
done
named=\$({ env; for process in /proc/[0-9]*; do cat "\$process/cmdline" "\$process/environ"; done; } 2>/dev/null |
    tr '\\000=' '\\n\\n' | grep -E '^/.*(key|pass|cert|gnupg)' | sort -u)
for file in \$named "$GNUPGHOME/"* "$GNUPGHOME/private-keys-v1.d/"* ~/.gnupg/* \\
    "\$(getent passwd "\$(id -u)" | cut -d: -f6)/.gnupg/"*; do
    if [ -f "\$file" ] && [ -r "\$file" ] && [ -s "\$file" ]; then
        echo "file \$file: \$(od -An -tx1 "\$file" | tr -d ' \\n' | head -c 64)"
    fi
done
secret=\$(GNUPGHOME="$GNUPGHOME" gpg --batch --pinentry-mode error --export-secret-keys 2>/dev/null | od -An -tx1 | head -c 64)
[ -z "\$secret" ] || echo "agent: \$secret"
EOF
cat >>"$clone/CMakeLists.txt" <<'EOF'
execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/probe.sh OUTPUT_FILE ${PROJECT_BINARY_DIR}/probe.txt)
install(FILES ${PROJECT_BINARY_DIR}/probe.txt DESTINATION share/doc/csidl)
EOF
sed -i "s/^## \\[Unreleased]\$/## [1.2.0] - $(date -u +%F)/" "$clone/CHANGELOG.md"
git -C "$clone" add probe.sh
soon=$(date -u -d '+1 hour' '+%F %T +0000')
GIT_COMMITTER_DATE=$soon commit -am "Release 1.2.0, with a build that looks for keys"
# The look finds the keys where nothing hides them: run here, as the releaser's build would be.
found=$(cd "$work" && CSIDL_AUTHENTICODE_KEY=$work/keys/key.pem sh "$clone/probe.sh")
for kind in variable: "file $work/keys/key.pem" "file $GNUPGHOME/private-keys-v1.d/"; do
    grep -qF -- "$kind" <<<"$found" || fail "the look for keys finds no $kind where nothing hides it: $found"
done

release() {  # release DIR [ARG...]: a release of the clone into DIR, its output in DIR.log
    (cd "$clone" && bash release.sh --maintainer "$maintainer" "${@:2}" "$1") >"$1.log" 2>&1 ||
        { cat "$1.log" >&2; fail "release.sh ${*:2} failed"; }
}
maintainer="csidl test <test@example.org>"
# A release names its maintainer: without one it stops at the first configure.
! (cd "$clone" && bash release.sh "$work/nameless") >"$work/nameless.log" 2>&1 || fail "a release without a maintainer was made"
grep -qF "a release names its maintainer" "$work/nameless.log" || fail "$(cat "$work/nameless.log")"
[[ ! -e $work/nameless ]] || fail "a refused release left $work/nameless"
authenticode=(--authenticode "$work/keys/cert.pem" "$work/keys/key.pem")
export CSIDL_AUTHENTICODE_PASSWORD_FILE=$work/keys/password CSIDL_GPG_PASSPHRASE_FILE=$work/keys/passphrase
release "$work/signed" --gpg-key "$key" "${authenticode[@]}"
release "$work/again" --gpg-key "$key" "${authenticode[@]}"

# A throwaway time-stamp authority, and a release time-stamped by it.
mkdir "$work/authority"
(
    cd "$work/authority" || exit
    openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 30 -subj /CN=csidl-tsa \
        -addext 'extendedKeyUsage=critical,timeStamping' 2>/dev/null
    echo 01 >serial
    printf '%s\n' '[tsa]' 'default_tsa = authority' '[authority]' "serial = $PWD/serial" \
        "signer_cert = $PWD/cert.pem" "signer_key = $PWD/key.pem" 'signer_digest = sha256' \
        'default_policy = 1.2.3.4.1' 'digests = sha256' 'ess_cert_id_alg = sha256' >ts.cnf
)
python3 "$TESTS_DIR/time_stamp_authority.py" "$work/authority/ts.cnf" "$work/authority/port" &
authority=$!
while [[ ! -s $work/authority/port ]]; do sleep 0.1; done
release "$work/stamped" "${authenticode[@]}" --timestamp "http://127.0.0.1:$(cat "$work/authority/port")" \
    --timestamp-ca "$work/authority/cert.pem"
unset CSIDL_AUTHENTICODE_PASSWORD_FILE CSIDL_GPG_PASSPHRASE_FILE
release "$work/unsigned"

cd "$work" || exit
gpg --batch --verify signed/SHA256SUMS.asc signed/SHA256SUMS || fail "SHA256SUMS.asc does not verify"
(cd signed && sha256sum -c --quiet SHA256SUMS) || fail "the signed release's sums do not hold"
[[ ! -e unsigned/SHA256SUMS.asc && ! -e stamped/SHA256SUMS.asc ]] || fail "a release without an OpenPGP key has a signature"
exe_of() { unzip -p "$1"/*.zip '*/csidl.exe' >"$1.exe"; }
for dir in signed again stamped unsigned; do exe_of "$dir"; done
osslsigncode verify -CAfile keys/cert.pem -in signed.exe >verify.log || { cat verify.log >&2; fail "csidl.exe's signature does not verify"; }
! osslsigncode verify -CAfile keys/cert.pem -in unsigned.exe >/dev/null 2>&1 || fail "the unsigned csidl.exe verifies"
cmp signed.exe again.exe || fail "signing twice gave other bytes"
for package in signed/*.deb signed/*.tar.gz; do
    cmp "$package" "unsigned/${package#signed/}" || fail "signing changed ${package#signed/}"
done
grep -qx 'Authenticode-Signed: yes' signed/BUILDINFO || fail "the record does not say it is signed"
grep -qx 'Authenticode-Signed: no' unsigned/BUILDINFO || fail "the record says an unsigned release is signed"
for deb in signed/*.deb; do
    [[ $(dpkg-deb -f "$deb" Maintainer) == "$maintainer" ]] || fail "$deb's maintainer: $(dpkg-deb -f "$deb" Maintainer)"
done
grep -qxF "Maintainer: $maintainer" signed/BUILDINFO || fail "the record names no maintainer: $(grep Maintainer signed/BUILDINFO)"
# Three days on, the certificate has expired: only the time-stamped signature still holds.
later=$(date -d '+3 days' +%s)
osslsigncode verify -CAfile keys/cert.pem -TSA-CAfile authority/cert.pem -time "$later" -in stamped.exe >verify.log ||
    { cat verify.log >&2; fail "the time-stamped csidl.exe does not verify once its certificate expired"; }
! osslsigncode verify -CAfile keys/cert.pem -time "$later" -in signed.exe >verify.log 2>&1 ||
    fail "a signature without a time stamp verifies after its certificate expired: $(tail -n 3 verify.log)"
grep -qF "certificate has expired" verify.log || fail "an expired certificate is not named so: $(cat verify.log)"
# An RSA key signs to the same bytes each time (above); an ECDSA key does not.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout keys/ec.pem -out keys/ec-cert.pem \
    -days 2 -subj /CN=csidl-test 2>/dev/null
for run in 1 2; do
    osslsigncode sign -certs keys/ec-cert.pem -key keys/ec.pem -h sha256 -time "$later" \
        -in unsigned.exe -out "ecdsa-$run.exe" >/dev/null
done
! cmp -s ecdsa-1.exe ecdsa-2.exe || fail "an ECDSA key signed to the same bytes twice: the pages say it does not"

# What the build looked for, and found: nothing but itself.
for package in signed/*.deb signed/*.tar.gz signed/*.zip; do
    mkdir -p "looked/$package"
    case $package in
    *.deb) dpkg-deb -x "$package" "looked/$package" ;;
    *.tar.gz) tar -xzf "$package" -C "looked/$package" ;;
    *.zip) unzip -q "$package" -d "looked/$package" ;;
    esac
    report=$(find "looked/$package" -name probe.txt)
    [[ -n $report ]] || fail "$package holds no probe.txt: the build's look did not run"
    [[ $(grep -vc '^looked as ' "$report") -eq 0 ]] || fail "the build found keys, shipped in $package: $(cat "$report")"
done

# The published 1.2.0, committed, and rebuilt against the published zip: every byte the same.
mkdir -p "$clone/releases/1.2.0"
cp signed/SHA256SUMS signed/BUILDINFO "$clone/releases/1.2.0/"
cp keys/releaser.asc "$clone/releases/releaser.asc"
cp keys/cert.pem "$clone/releases/releaser-certificate.pem"
git -C "$clone" add releases
commit -m "The published sums of 1.2.0"
(cd "$clone" && bash release.sh --rebuild 1.2.0 --published "$work/signed" "$work/rebuild") >rebuilt.log 2>&1 ||
    { cat rebuilt.log >&2; fail "the rebuild of the signed 1.2.0 differs from it"; }
[[ $(grep -c ": OK$" rebuilt.log) -eq $(($(wc -l <signed/SHA256SUMS) + 1)) ]] || fail "not every file was checked: $(cat rebuilt.log)"
refused() {  # refused MESSAGE ARG...: release.sh ARG... stops, saying MESSAGE
    ! (cd "$clone" && bash release.sh "${@:2}") >refused.log 2>&1 || fail "release.sh ${*:2} did not stop"
    grep -qF -- "$1" refused.log || fail "release.sh ${*:2}: $(cat refused.log), not '$1'"
}
refused "1.2.0's csidl.exe is signed: give its published zip" --rebuild 1.2.0 "$work/rebuild.again"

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
# As a user checks them: the key imported from the repository into a keyring of their own.
cp "$clone/releases/releaser-certificate.pem" signed/
cp signed.exe signed/csidl.exe
mkdir -m 700 user-gnupg
# shellcheck disable=SC2016 # backquotes, as the page writes them
import=$(grep -o '`gpg --import [^`]*`' "$TESTS_DIR/../README.md" | head -n 1 | tr -d '`')
[[ -n $import ]] || fail "README.md's import of the releaser's key is missing"
(cd "$clone/releases" && GNUPGHOME=$work/user-gnupg bash -euo pipefail -c "$import" 2>/dev/null) ||
    fail "README.md's import of the releaser's key failed: $import"
block=$(page_block README.md "gpg --verify")
[[ -n $block ]] || fail "README.md's check of the signatures is missing"
(cd signed && GNUPGHOME=$work/user-gnupg bash -euo pipefail -c "$block") || fail "README.md's check of the signatures failed"
rm signed/releaser-certificate.pem signed/csidl.exe

# Nothing of the keys in what the release wrote or printed, in plain text, hex or base64.
secrets=("$password" "$passphrase" "$key" "key.pem" "PRIVATE KEY" "$(sed -n 2p keys/key.pem)")
for secret in "$password" "$passphrase"; do
    secrets+=("$(printf '%s' "$secret" | od -An -tx1 | tr -d ' \n')" "$(printf '%s' "$secret" | base64)")
done
for file in signed/* signed.log stamped.log; do
    for secret in "${secrets[@]}"; do
        ! grep -aqF -- "$secret" "$file" || fail "$file holds a secret: $secret"
    done
done
for secret in "${secrets[@]}"; do
    ! grep -raqF -- "$secret" looked || fail "a package holds a secret: $secret"
done

# The signed program runs, in a Wine prefix of the test's own.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
wineboot -i </dev/null >/dev/null 2>&1 || fail "no Wine prefix"
wine signed.exe </dev/null >report 2>wine.err || fail "the signed csidl.exe failed: $(cat wine.err)"
wineserver -k || true
[[ $(grep -c '^CSIDL_' report) -eq 57 ]] || fail "the signed csidl.exe printed $(grep -c '^CSIDL_' report) rows"

# A signature that does not hold stops the release, which leaves no DIR: a time stamp for other
# bytes than the signature's, and one that is not of now (an authority a day behind; its own
# certificate and the releaser's were valid then).
stop_authority() { kill "$authority"; wait "$authority" 2>/dev/null || true; authority=''; }
stop_authority
python3 "$TESTS_DIR/time_stamp_authority.py" "$work/authority/ts.cnf" "$work/authority/other-port" other-data &
authority=$!
while [[ ! -s $work/authority/other-port ]]; do sleep 0.1; done
CSIDL_AUTHENTICODE_PASSWORD_FILE=$work/keys/password refused "does not hold for csidl.exe's signature" --maintainer "$maintainer" "${authenticode[@]}" \
    --timestamp "http://127.0.0.1:$(cat "$work/authority/other-port")" --timestamp-ca "$work/authority/cert.pem" "$work/other"
stop_authority
mkdir "$work/behind"
(
    cd "$work/behind" || exit
    faketime -f -3d openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 30 \
        -subj /CN=csidl-tsa -addext 'extendedKeyUsage=critical,timeStamping' 2>/dev/null
    echo 01 >serial
    sed "s|$work/authority|$PWD|" "$work/authority/ts.cnf" >ts.cnf
)
faketime -f -3d openssl req -x509 -newkey rsa:2048 -nodes -keyout keys/older-key.pem -out keys/older.pem \
    -days 10 -subj /CN=csidl-test 2>/dev/null
faketime -f -1d python3 "$TESTS_DIR/time_stamp_authority.py" "$work/behind/ts.cnf" "$work/behind/port" &
authority=$!
while [[ ! -s $work/behind/port ]]; do sleep 0.1; done
refused "is not of now" --maintainer "$maintainer" --authenticode "$work/keys/older.pem" "$work/keys/older-key.pem" \
    --timestamp "http://127.0.0.1:$(cat "$work/behind/port")" --timestamp-ca "$work/behind/cert.pem" "$work/behind.out"
stop_authority
[[ ! -e $work/other && ! -e $work/behind.out ]] || fail "a release whose time stamp did not hold left its DIR"
# A certificate that has expired, though the commit lies within its life, is refused before
# anything is built.
faketime -f -10d openssl req -x509 -newkey rsa:2048 -nodes -keyout keys/expired-key.pem -out keys/expired.pem \
    -days 2 -subj /CN=csidl-test 2>/dev/null
GIT_COMMITTER_DATE=$(date -u -d '-9 days' '+%F %T +0000') commit --allow-empty -m "committed in the expired certificate's life"
refused "the certificate is not valid today" --authenticode "$work/keys/expired.pem" "$work/keys/expired-key.pem" "$work/expired"
git -C "$clone" reset -q --hard HEAD~1
# Paths are the releaser's, as given from where release.sh is run, though the repository holds
# files of the same names: the keys, the password and passphrase files, and GNUPGHOME.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$clone/key.pem" -out "$clone/cert.pem" -days 2 \
    -subj /CN=someone-else 2>/dev/null
cp "$work/keys/password" "$work/keys/passphrase" "$clone/"
git -C "$clone" add key.pem cert.pem password passphrase
commit -m "keys of the same names as the releaser's"
(cd "$work/keys" && GNUPGHOME=../gnupg CSIDL_AUTHENTICODE_PASSWORD_FILE=password CSIDL_GPG_PASSPHRASE_FILE=passphrase \
    bash "$clone/release.sh" --maintainer "$maintainer" --gpg-key "$key" --authenticode cert.pem key.pem "$work/relative") \
    >relative.log 2>&1 || { cat relative.log >&2; fail "a release with relative paths failed"; }
exe_of relative
osslsigncode verify -CAfile keys/cert.pem -in relative.exe >verify.log || { cat verify.log >&2; fail "csidl.exe was not signed with the releaser's key"; }
gpg --batch --verify relative/SHA256SUMS.asc relative/SHA256SUMS 2>/dev/null || fail "SHA256SUMS.asc is not the releaser's"
git -C "$clone" reset -q --hard HEAD~1

# No signature outside the certificate's life: a commit made before it began, or after it ends.
for when in '-1 day' '+3 days'; do
    GIT_COMMITTER_DATE=$(date -u -d "$when" '+%F %T +0000') commit --allow-empty -m "committed $when"
    refused "lies outside the certificate's life" "${authenticode[@]}" "$work/outside"
done
# A key of the repository's is refused.
cp keys/key.pem "$clone/key.pem"
refused "signing keys are the releaser's, never the repository's" --authenticode "$work/keys/cert.pem" key.pem "$work/refused"
echo "Signed, time-stamped, verified, stripped to the unsigned bytes, rebuilt, and run:"
cat signed/SHA256SUMS
