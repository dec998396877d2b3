#!/usr/bin/env bash
# The release, tested as ctest's "install": the check of a given device library, the artefacts'
# names, the portable archive unpacked into an awkward folder, and then install_tests under Wine
# in a fresh prefix of its own (out/wine-install), ended again when the run ends.
#
# From ctest: TELVARION_DIST (the built tree), TELVARION_SEAL (the host's sealing tool),
# TELVARION_INSTALL_TESTS (the Windows driver), TELVARION_STUBS (stand-in libraries),
# TELVARION_VERSION (the project's version), TELVARION_INSTALL_WORK (a scratch folder).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
: "${TELVARION_DIST:?}" "${TELVARION_SEAL:?}" "${TELVARION_INSTALL_TESTS:?}" "${TELVARION_STUBS:?}"
: "${TELVARION_VERSION:?}" "${TELVARION_INSTALL_WORK:?}"
work=$TELVARION_INSTALL_WORK
rm -rf "$work"
mkdir -p "$work"
# Wine and Python both take file names as UTF-8.
export LC_ALL=C.UTF-8

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

package() { "$ROOT/tools/release/package.sh" --dist "$TELVARION_DIST" --seal "$TELVARION_SEAL" "$@"; }

# A device library without the whole contract is refused with a message that names the gap,
# and nothing is made.
refusals=(
    "no-install-name.dll|InstallTelvarion (by name)"
    "no-uninstall-name.dll|UninstallTelvarion (by name)"
    "no-ordinal-5.dll|ordinal 5"
    "no-ordinal-6.dll|ordinal 6"
    "../../CMakeCache.txt|is not a Windows library"
    "missing.dll|no such library"
)
for refusal in "${refusals[@]}"; do
    file=$TELVARION_STUBS/${refusal%%|*} expected=${refusal#*|}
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
if package --out "$work/real" --version 9.9.9 --library "$TELVARION_STUBS/complete.dll" >"$work/real.log" 2>&1; then
    for artefact in Telvarion-9.9.9-setup.exe Telvarion-9.9.9-portable.zip; do
        [ -f "$work/real/$artefact" ] || fail "no $artefact in $(ls "$work/real")"
    done
    python3 - "$work/real/Telvarion-9.9.9-portable.zip" "$TELVARION_STUBS/complete.dll" <<'EOF' || fail "the archive does not carry the given library"
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    sys.exit(archive.read('Telvarion/Telvarion.dll') != open(sys.argv[2], 'rb').read())
EOF
else
    fail "a library with the whole contract was refused: $(cat "$work/real.log")"
fi

# Two demonstration releases: this version and an older one to upgrade from. Their files carry
# one and the same time, as two releases made within the same second do (installed files keep
# whole seconds): nothing may take the one release's files for the other's.
export SOURCE_DATE_EPOCH=1767225600
IFS=. read -r major minor patch <<<"$TELVARION_VERSION"
if [ "$patch" -gt 0 ]; then old="$major.$minor.$((patch - 1))"
elif [ "$minor" -gt 0 ]; then old="$major.$((minor - 1)).99"
else old="$((major - 1)).99.99"; fi
package --out "$work/old" --version "$old" >/dev/null
package --out "$work/new" --version "$TELVARION_VERSION" >/dev/null
new_setup=$work/new/Telvarion-$TELVARION_VERSION-demo-setup.exe
old_setup=$work/old/Telvarion-$old-demo-setup.exe
zip=$work/new/Telvarion-$TELVARION_VERSION-demo-portable.zip
for artefact in "$new_setup" "$old_setup" "$zip"; do
    [ -f "$artefact" ] || { echo "FAIL: no $artefact"; exit 1; }
done
# The same sources make the same artefacts.
package --out "$work/again" --version "$TELVARION_VERSION" >/dev/null
for artefact in "$new_setup" "$zip"; do
    cmp -s "$artefact" "$work/again/${artefact##*/}" || fail "${artefact##*/} differs when made again"
done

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
TELVARION_SETUP_OLD=$(winepath -w "$old_setup" 2>/dev/null)
TELVARION_SETUP_NEW=$(winepath -w "$new_setup" 2>/dev/null)
TELVARION_PORTABLE=$(winepath -w "$work/portable" 2>/dev/null)

log=$work/install_tests.log
rc=0
timeout -k 10 780 wine "$TELVARION_INSTALL_TESTS" </dev/null >"$log" 2>&1 || rc=$?
cat "$log"
[ $rc -eq 124 ] && echo "FAIL: install_tests timed out"
[ $rc -eq 0 ] || failures=$((failures + 1))
[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "install: all passed"
