#!/usr/bin/env bash
# Signs one Windows executable in place with Authenticode (SHA-256), for package.sh and for
# makensis, which runs it on the uninstaller before packing it (!uninstfinalize).
#
# usage: sign.sh FILE DESCRIPTION
#
# The signing settings come from the environment, so that no password is ever on a command line:
#   TELVARION_SIGN_CERT       the PKCS#12 file (certificate and private key)
#   TELVARION_SIGN_PASSFILE   a file that holds the certificate's password (unset: no password)
#   TELVARION_SIGN_TIMESTAMP  an RFC 3161 timestamp server's URL (unset: no timestamp)
#   SOURCE_DATE_EPOCH         the signing time written into an untimestamped signature, so that
#                             the same sources make the same signed files
set -euo pipefail

fail() { echo "sign.sh: $*" >&2; exit 1; }

file=${1:?usage: sign.sh FILE DESCRIPTION}
description=${2:?usage: sign.sh FILE DESCRIPTION}
: "${TELVARION_SIGN_CERT:?sign.sh: TELVARION_SIGN_CERT names no certificate}"
command -v osslsigncode >/dev/null || fail "osslsigncode is missing (Debian package osslsigncode)"

args=(sign -pkcs12 "$TELVARION_SIGN_CERT" -h sha256 -n "$description")
[ -n "${TELVARION_SIGN_PASSFILE:-}" ] && args+=(-readpass "$TELVARION_SIGN_PASSFILE")
if [ -n "${TELVARION_SIGN_TIMESTAMP:-}" ]; then
    args+=(-ts "$TELVARION_SIGN_TIMESTAMP")
elif [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    args+=(-time "$SOURCE_DATE_EPOCH")
fi

signed="$file.signed"
rm -f "$signed"
log=$(osslsigncode "${args[@]}" -in "$file" -out "$signed" 2>&1) || {
    rm -f "$signed"
    fail "could not sign ${file##*/}: $log"
}
mv -f "$signed" "$file"
