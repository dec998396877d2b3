#!/usr/bin/env bash
# The release, tested as ctest's "install": the check of a given device library, the artefacts'
# names, signatures, checksums, symbols, notices and manifests, the portable archive unpacked into
# an awkward folder, and then install_tests under Wine in a fresh 32-bit prefix of its own
# (out/wine-install) and, for what depends on the system's bitness, in a fresh 64-bit one
# (out/wine-install64); each is ended again when its run ends.
#
# From ctest: TELVARION_DIST (the built tree), TELVARION_SEAL (the host's sealing tool),
# TELVARION_INSTALL_TESTS (the Windows driver), TELVARION_STAND_INS (stand-ins for the
# adapter maker's library, one folder each),
# TELVARION_VERSION (the project's version), TELVARION_INSTALL_WORK (a scratch folder),
# TELVARION_SYMBOLS (the program before the strip), TELVARION_ART (the drawn pictures).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${TELVARION_DIST:?}" "${TELVARION_SEAL:?}" "${TELVARION_INSTALL_TESTS:?}" "${TELVARION_STAND_INS:?}"
: "${TELVARION_VERSION:?}" "${TELVARION_INSTALL_WORK:?}" "${TELVARION_SYMBOLS:?}" "${TELVARION_ART:?}"
work=$TELVARION_INSTALL_WORK
rm -rf "$work"
mkdir -p "$work"
# Wine and Python both take file names as UTF-8.
export LC_ALL=C.UTF-8

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

package() {
    "$ROOT/tools/release/package.sh" --dist "$TELVARION_DIST" --seal "$TELVARION_SEAL" \
        --symbols "$TELVARION_SYMBOLS" --art "$TELVARION_ART" "$@"
}

# A throwaway certificate authority, a code-signing certificate issued by it in a PKCS#12 file
# with a password, and a timestamping certificate; a second authority that issued nothing of ours.
pki=$work/pki
mkdir -p "$pki"
make_pki() {
    local ca
    for ca in ca other-ca; do
        openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/$ca.key" -out "$pki/$ca.pem" -days 2 \
            -subj "/CN=Telvarion Test $ca" -addext basicConstraints=critical,CA:TRUE \
            -addext keyUsage=critical,keyCertSign,cRLSign || return 1
    done
    openssl req -newkey rsa:2048 -nodes -keyout "$pki/signer.key" -out "$pki/signer.csr" \
        -subj "/CN=Telvarion Test Publisher" || return 1
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$pki/ext"
    openssl x509 -req -in "$pki/signer.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
        -out "$pki/signer.pem" -days 2 -extfile "$pki/ext" || return 1
    printf 'test password\n' >"$pki/password"
    openssl pkcs12 -export -inkey "$pki/signer.key" -in "$pki/signer.pem" -certfile "$pki/ca.pem" \
        -out "$pki/signer.pfx" -passout "file:$pki/password" || return 1
    openssl req -newkey rsa:2048 -nodes -keyout "$pki/tsa.key" -out "$pki/tsa.csr" -subj "/CN=Telvarion Test TSA" || return 1
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=critical,timeStamping\n' >"$pki/tsa-ext"
    openssl x509 -req -in "$pki/tsa.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
        -out "$pki/tsa.pem" -days 2 -extfile "$pki/tsa-ext" || return 1
    echo 01 >"$pki/tsa-serial"
    cat >"$pki/tsa.cnf" <<EOF
[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = $pki/tsa-serial
crypto_device = builtin
signer_cert = $pki/tsa.pem
signer_key = $pki/tsa.key
certs = $pki/ca.pem
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512, sha1
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
signer_digest = sha256
EOF
}
make_pki >"$pki/openssl.log" 2>&1 || { cat "$pki/openssl.log"; echo "FAIL: no test certificate"; exit 1; }
signing=(--sign "$pki/signer.pfx" --sign-password-file "$pki/password")

# verifies FILE: its Authenticode signature checks out against the test authority.
verifies() { osslsigncode verify -CAfile "$pki/ca.pem" -in "$1" >"$work/verify.log" 2>&1; }
# check_signed FILE NAME: FILE verifies, and a copy with one byte of its code changed does not.
check_signed() {
    local file=$1 name=$2 offset
    verifies "$file" || { fail "$name does not verify against the test authority: $(cat "$work/verify.log")"; return; }
    osslsigncode verify -CAfile "$pki/other-ca.pem" -in "$file" >/dev/null 2>&1 &&
        fail "$name verifies against an authority that did not issue its certificate"
    cp "$file" "$work/tampered.exe"
    # A byte inside the first section, past the headers.
    offset=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(); pe = struct.unpack_from("<I", d, 60)[0]; opt = struct.unpack_from("<H", d, pe + 20)[0]; print(struct.unpack_from("<I", d, pe + 24 + opt + 20)[0] + 16)' "$file")
    printf '\x5a' | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc status=none
    cmp -s "$file" "$work/tampered.exe" && { printf '\xa5' | dd of="$work/tampered.exe" bs=1 seek="$offset" conv=notrunc status=none; }
    verifies "$work/tampered.exe" && fail "$name still verifies after a byte of its code was changed"
    return 0
}

# A device library without the whole contract is refused with a message that names the gap,
# and nothing is made: for each operation of the contract (device/DeviceLibraryContract.h), the
# stand-in that lacks it as the program finds it, by name or by ordinal.
refusals=()
while read -r name ordinal binding; do
    if [ "$binding" = name ]; then gap="$name (by name)"; else gap="ordinal $ordinal"; fi
    refusals+=("without-$name/Telvarion.dll|$gap")
done < <(python3 "$ROOT/tools/contract/device_operations.py")
[ ${#refusals[@]} -gt 0 ] || { echo "FAIL: no operations in the device library's contract"; exit 1; }
refusals+=(
    "../CMakeCache.txt|is not a Windows library"
    "missing.dll|no such library"
)
for refusal in "${refusals[@]}"; do
    file=$TELVARION_STAND_INS/${refusal%%|*} expected=${refusal#*|}
    log=$work/refused.log
    if package --out "$work/refused" --version 9.9.9 --library "$file" >"$log" 2>&1; then
        fail "a release with $file was made"
    elif ! grep -qF "refused" "$log" || ! grep -qF "$expected" "$log"; then
        fail "the refusal of $file does not say \"$expected\": $(cat "$log")"
    fi
    [ -z "$(ls -A "$work/refused" 2>/dev/null)" ] || fail "a refused release left files: $(ls "$work/refused")"
done

# The adapter maker's library, once it has the contract, goes into the release in place of the
# simulator, and the release is no demo.
# It is signed, here with the password from the environment; the maker's library is not. Every
# run of osslsigncode is recorded on the way (a stand-in first on the PATH): three signatures,
# the uninstaller's among them, and the password on none of their command lines.
shim=$work/shim
mkdir -p "$shim"
cat >"$shim/osslsigncode" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$work/osslsigncode.log"
exec $(command -v osslsigncode) "\$@"
EOF
chmod +x "$shim/osslsigncode"
rm -f "$work/osslsigncode.log"
if PATH="$shim:$PATH" TELVARION_SIGN_PASSWORD="test password" package --out "$work/real" --version 9.9.9 \
        --library "$TELVARION_STAND_INS/complete/Telvarion.dll" --sign "$pki/signer.pfx" >"$work/real.log" 2>&1; then
    [ "$(grep -c '^sign ' "$work/osslsigncode.log")" = 3 ] || fail "not three signatures: $(cat "$work/osslsigncode.log")"
    grep -q '^sign .* -n Telvarion uninstaller ' "$work/osslsigncode.log" || fail "the uninstaller was not signed"
    grep -qF "test password" "$work/osslsigncode.log" && fail "the password was on osslsigncode's command line"
    for artefact in Telvarion-9.9.9-setup.exe Telvarion-9.9.9-portable.zip Telvarion-9.9.9-symbols.zip SHA256SUMS; do
        [ -f "$work/real/$artefact" ] || fail "no $artefact in $(ls "$work/real")"
    done
    python3 - "$work/real/Telvarion-9.9.9-portable.zip" "$TELVARION_STAND_INS/complete/Telvarion.dll" <<'EOF' || fail "the archive does not carry the given library"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    sys.exit(archive.read('Telvarion/Telvarion.dll') != open(sys.argv[2], 'rb').read())
EOF
    check_signed "$work/real/Telvarion-9.9.9-setup.exe" "the installer signed with the password from the environment"
else
    fail "a library with the whole contract was refused: $(cat "$work/real.log")"
fi

# --timestamp: each signature carries a timestamp of the server, here a local RFC 3161 server
# answering with the test authority's timestamping certificate.
python3 "$ROOT/tests/install/tsa.py" "$pki/tsa.cnf" "$pki/tsa-port" </dev/null >"$pki/tsa.log" 2>&1 &
tsa=$!
for _ in $(seq 100); do [ -s "$pki/tsa-port" ] && break; sleep 0.1; done
if [ ! -s "$pki/tsa-port" ]; then
    fail "the local timestamp server did not start: $(cat "$pki/tsa.log")"
elif package --out "$work/stamped" --version 9.9.9 "${signing[@]}" --timestamp "http://127.0.0.1:$(cat "$pki/tsa-port")/" \
        >"$work/stamped.log" 2>&1; then
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
        "$work/stamped/Telvarion-9.9.9-demo-portable.zip" "$work/stamped/tree"
    for file in "$work/stamped/Telvarion-9.9.9-demo-setup.exe" "$work/stamped/tree/Telvarion/Telvarion.exe"; do
        if ! osslsigncode verify -CAfile "$pki/ca.pem" -TSA-CAfile "$pki/ca.pem" -in "$file" >"$work/stamped-verify.log" 2>&1 ||
           ! grep -q "Timestamp Server Signature verification: ok" "$work/stamped-verify.log"; then
            fail "${file##*/} carries no timestamp that verifies: $(cat "$work/stamped-verify.log")"
        fi
    done
else
    fail "a release with --timestamp failed: $(cat "$work/stamped.log")"
fi
kill "$tsa" 2>/dev/null || true
wait "$tsa" 2>/dev/null || true

# A wrong password, a missing certificate and a timestamp server that cannot be reached each stop
# the release with a message, and nothing is made.
printf 'not the password\n' >"$pki/wrong"
sign_refusals=(
    "--sign $pki/signer.pfx --sign-password-file $pki/wrong|Wrong password"
    "--sign $pki/missing.pfx|no such certificate"
    "--sign $pki/signer.pfx --sign-password-file $pki/password --timestamp http://127.0.0.1:9/|could not sign"
)
for refusal in "${sign_refusals[@]}"; do
    # shellcheck disable=SC2086
    if package --out "$work/unsigned" --version 9.9.9 ${refusal%%|*} >"$work/unsigned.log" 2>&1; then
        fail "a release was made with ${refusal%%|*}"
    elif ! grep -qF "${refusal#*|}" "$work/unsigned.log"; then
        fail "the refusal of ${refusal%%|*} does not say \"${refusal#*|}\": $(cat "$work/unsigned.log")"
    fi
    [ -z "$(find "$work/unsigned" -type f 2>/dev/null)" ] || fail "a refused release left files: $(ls "$work/unsigned")"
done

# Two demonstration releases: this version and an older one to upgrade from. Their files carry
# one and the same time, as two releases made within the same second do (installed files keep
# whole seconds): nothing may take the one release's files for the other's.
export SOURCE_DATE_EPOCH=1767225600
IFS=. read -r major minor patch <<<"$TELVARION_VERSION"
if [ "$patch" -gt 0 ]; then old="$major.$minor.$((patch - 1))"
elif [ "$minor" -gt 0 ]; then old="$major.$((minor - 1)).99"
else old="$((major - 1)).99.99"; fi
# The newer one is signed and has manifests, the older one is neither.
url_base=https://downloads.example.org/telvarion/$TELVARION_VERSION
notes_url=https://example.org/telvarion/releases/$TELVARION_VERSION
package --out "$work/old" --version "$old" >/dev/null
new_args=(--version "$TELVARION_VERSION" "${signing[@]}" --url-base "$url_base/" --release-notes-url "$notes_url")
package --out "$work/new" "${new_args[@]}" >/dev/null
base=Telvarion-$TELVARION_VERSION-demo
new_setup=$work/new/$base-setup.exe
old_setup=$work/old/Telvarion-$old-demo-setup.exe
zip=$work/new/$base-portable.zip
symbols=$work/new/$base-symbols.zip
for artefact in "$new_setup" "$old_setup" "$zip" "$symbols" "$work/new/SHA256SUMS"; do
    [ -f "$artefact" ] || { echo "FAIL: no $artefact"; exit 1; }
done
# The same sources make the same artefacts, signed ones too.
package --out "$work/again" "${new_args[@]}" >/dev/null
for artefact in "$new_setup" "$zip" "$symbols"; do
    cmp -s "$artefact" "$work/again/${artefact##*/}" || fail "${artefact##*/} differs when made again"
done

# SHA256SUMS names the three artefacts with their sums, as sha256sum checks them.
(cd "$work/new" && sha256sum --quiet -c SHA256SUMS) >"$work/sums.log" 2>&1 || fail "SHA256SUMS does not check: $(cat "$work/sums.log")"
listed=$(awk '{print $2}' "$work/new/SHA256SUMS" | sort | tr '\n' ' ')
[ "$listed" = "$base-portable.zip $base-setup.exe $base-symbols.zip " ] || fail "SHA256SUMS lists: $listed"

# The signed files: the installer and the program verify against the test authority; the
# device library is left as it came.
unpacked=$work/unpacked
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$unpacked"
check_signed "$new_setup" "the installer"
check_signed "$unpacked/Telvarion/Telvarion.exe" "the program in the portable archive"
cmp -s "$unpacked/Telvarion/Telvarion.dll" "$TELVARION_DIST/Telvarion.dll" || fail "the device library was changed"
"$TELVARION_SEAL" --check "$unpacked/Telvarion" >/dev/null || fail "the signed tree fails its integrity check"
verifies "$old_setup" && fail "a release made without --sign is signed"

# The symbols: the program as linked, with its debugging information and the shipped program's
# build id; the shipped program has no debugging information.
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$symbols" "$work/symbols"
build_id() { i686-w64-mingw32-objdump -p "$1" | sed -n 's/.*(format RSDS signature \([0-9a-f]*\) age .*/\1/p'; }
shipped_id=$(build_id "$unpacked/Telvarion/Telvarion.exe")
[ -n "$shipped_id" ] || fail "the shipped program carries no build id"
[ "$(build_id "$work/symbols/Telvarion.exe")" = "$shipped_id" ] || fail "the symbols carry another build id than the program"
i686-w64-mingw32-objdump -h "$work/symbols/Telvarion.exe" | grep -q ' \.debug_info ' || fail "the symbols have no .debug_info"
i686-w64-mingw32-objdump -h "$unpacked/Telvarion/Telvarion.exe" | grep -q ' \.debug_' && fail "the shipped program carries debugging information"
package --out "$work/mismatch" --version 9.9.9 --symbols "$TELVARION_DIST/Telvarion.dll" >"$work/mismatch.log" 2>&1 &&
    fail "a release was made with symbols of another build"

# The notices go with the program: what the program and the installer carry, with the licences.
for text in "mingw-w64 runtime" "Zope Public License" "GCC RUNTIME LIBRARY EXCEPTION" "GNU GENERAL PUBLIC LICENSE" \
            "zlib License" "Special exception for LZMA compression module"; do
    grep -qF "$text" "$unpacked/Telvarion/NOTICES.txt" || fail "NOTICES.txt in the archive lacks \"$text\""
done

# The manifests: YAML with the fields their schema requires, and what they say of the installer
# holds for the installer that was built. The switches and the uninstall key's name are checked
# by installing with them (install_tests, "manifest:").
manifests=$work/new/manifests/t/Telvarion/Telvarion/$TELVARION_VERSION
python3 - "$manifests" "$new_setup" "$TELVARION_VERSION" "$url_base/$base-setup.exe" "$notes_url" \
    >"$work/manifest.env" 2>"$work/manifest.log" <<'EOF' || fail "the manifests: $(cat "$work/manifest.log")"
import hashlib, re, shlex, struct, sys, yaml
from pathlib import Path
folder, setup, version, url, notes = Path(sys.argv[1]), Path(sys.argv[2]), *sys.argv[3:]
problems = []
def expect(what, actual, expected):
    if actual != expected:
        problems.append(f'{what} is {actual!r}, expected {expected!r}')
def load(name, kind, required):
    data = yaml.safe_load((folder / name).read_text(encoding='utf-8'))
    for field in required:
        if field not in data:
            problems.append(f'{name} lacks {field}')
    expect(f'{name} ManifestType', data.get('ManifestType'), kind)
    expect(f'{name} ManifestVersion', data.get('ManifestVersion'), '1.6.0')
    expect(f'{name} PackageIdentifier', data.get('PackageIdentifier'), 'Telvarion.Telvarion')
    expect(f'{name} PackageVersion', data.get('PackageVersion'), version)
    return data
common = ['PackageIdentifier', 'PackageVersion', 'ManifestType', 'ManifestVersion']
v = load('Telvarion.Telvarion.yaml', 'version', common + ['DefaultLocale'])
i = load('Telvarion.Telvarion.installer.yaml', 'installer', common + ['Installers'])
l = load('Telvarion.Telvarion.locale.en-US.yaml', 'defaultLocale',
         common + ['PackageLocale', 'Publisher', 'PackageName', 'License', 'ShortDescription'])
expect('DefaultLocale', v.get('DefaultLocale'), l.get('PackageLocale'))
installers = i.get('Installers') or [{}]
expect('the number of installers', len(installers), 1)
entry = installers[0]
for field in ('Architecture', 'InstallerUrl', 'InstallerSha256'):
    if field not in entry:
        problems.append(f'the installer entry lacks {field}')
data = setup.read_bytes()
expect('InstallerSha256', entry.get('InstallerSha256', '').upper(), hashlib.sha256(data).hexdigest().upper())
expect('InstallerUrl', entry.get('InstallerUrl'), url)
machine = struct.unpack_from('<H', data, struct.unpack_from('<I', data, 60)[0] + 4)[0]
expect('Architecture', entry.get('Architecture'), {0x14c: 'x86', 0x8664: 'x64'}.get(machine))
expect('InstallerType', i.get('InstallerType', entry.get('InstallerType')), 'nullsoft' if b'NullsoftInst' in data else 'not NSIS')
expect('Scope', i.get('Scope'), 'machine')
expect('ReleaseNotesUrl', l.get('ReleaseNotesUrl'), notes)
for field in ('License', 'ShortDescription', 'Publisher', 'PackageName'):
    if len(str(l.get(field, ''))) < 2:
        problems.append(f'{field} is empty')
switches = i.get('InstallerSwitches', {})
arp = (i.get('AppsAndFeaturesEntries') or [{}])[0]
if problems:
    sys.exit('\n'.join(problems))
for name, value in (('SILENT', switches.get('Silent', '')), ('LOCATION', switches.get('InstallLocation', '')),
                    ('PRODUCT_CODE', i.get('ProductCode', '')), ('DISPLAY_NAME', arp.get('DisplayName', '')),
                    ('PUBLISHER', arp.get('Publisher', '')), ('DISPLAY_VERSION', arp.get('DisplayVersion', '')),
                    ('PUBLISHER_LOCALE', l.get('Publisher', ''))):
    print(f'export TELVARION_MANIFEST_{name}={shlex.quote(str(value))}')
EOF
# shellcheck disable=SC1091
source "$work/manifest.env"

# The portable archive, unpacked into a folder with blanks and non-ASCII letters, is sealed.
portable=$work/portable/"Téléphone Ünïcode 電話 folder"
mkdir -p "$portable"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$portable"
"$TELVARION_SEAL" --check "$portable/Telvarion" >/dev/null || fail "the unpacked archive fails its integrity check"

# A fresh prefix for the installer, apart from the one of the other tests, and a display of its
# own: the tray icons are counted in Wine's own tray window, which a desktop's tray would replace.
export TELVARION_WINE_STATE=$ROOT/out/wine-install TELVARION_FORCE_XVFB=1
unset TELVARION_WINEPREFIX
if [ -d "$TELVARION_WINE_STATE" ]; then
    (source "$ROOT/tests/wine/env.sh" && telvarion_wine_down) || true
    rm -rf "$TELVARION_WINE_STATE"
fi
source "$ROOT/tests/wine/env.sh"
telvarion_wine_up
trap telvarion_wine_down EXIT

export TELVARION_SETUP_OLD TELVARION_SETUP_NEW TELVARION_VERSION_OLD=$old TELVARION_VERSION_NEW=$TELVARION_VERSION
export TELVARION_PORTABLE
set_paths() {
    TELVARION_SETUP_OLD=$(winepath -w "$old_setup" 2>/dev/null)
    TELVARION_SETUP_NEW=$(winepath -w "$new_setup" 2>/dev/null)
    TELVARION_PORTABLE=$(winepath -w "$work/portable" 2>/dev/null)
}
set_paths

# The uninstaller was signed before it was packed: as the installer writes it out, it verifies.
# (install_tests begins by removing this installation.)
installed="$WINEPREFIX/drive_c/Program Files/Telvarion"
if timeout -k 10 300 wine "$new_setup" /S </dev/null >"$work/host-install.log" 2>&1 && [ -f "$installed/Uninstall.exe" ]; then
    check_signed "$installed/Uninstall.exe" "the installed uninstaller"
    check_signed "$installed/Telvarion.exe" "the installed program"
    cmp -s "$installed/NOTICES.txt" "$unpacked/Telvarion/NOTICES.txt" || fail "the installer did not install NOTICES.txt"
else
    fail "the signed installer did not install: $(cat "$work/host-install.log")"
fi

# run_install_tests NAME [doctest options...]: install_tests in the running prefix.
run_install_tests() {
    local name=$1 rc=0
    shift
    local log=$work/install_tests-$name.log
    timeout -k 10 780 wine "$TELVARION_INSTALL_TESTS" "$@" </dev/null >"$log" 2>&1 || rc=$?
    cat "$log"
    [ $rc -eq 124 ] && echo "FAIL: install_tests ($name) timed out"
    [ $rc -eq 0 ] || failures=$((failures + 1))
}
run_install_tests win32
telvarion_wine_down || true

# On 64-bit Windows a 32-bit installer sees the registry through WOW64: what Windows reads in the
# native view is checked again in a 64-bit prefix, with the plain installation and the program.
export TELVARION_WINE_STATE=$ROOT/out/wine-install64 TELVARION_WINEARCH=win64
if [ -d "$TELVARION_WINE_STATE" ]; then
    (source "$ROOT/tests/wine/env.sh" && telvarion_wine_down) || true
    rm -rf "$TELVARION_WINE_STATE"
fi
source "$ROOT/tests/wine/env.sh"
telvarion_wine_up
set_paths
run_install_tests win64 "-tc=install:*,crash dumps:*"

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "install: all passed"
