#!/usr/bin/env bash
# Installs what is missing, builds, and runs Telvarion with the simulated adapter.
# With a display: an interactive run (drive the adapter from the tray menu's Advanced
# command). Without one: a short scripted session under Xvfb that leaves screenshots in
# out/run/, among them languages.png with the about box and tray menu in every shipped
# language, and prints the program's debugger output.
source "$(dirname "$0")/common.sh"
install_missing
build host
build i686

RUNNER="$ROOT/out/build-i686/tools/demo/DemoRunner.exe"
DIST="$ROOT/out/dist"
if [ -n "${DISPLAY:-}" ] && [ -z "${TELVARION_FORCE_XVFB:-}" ]; then
    export TELVARION_WINE_STATE="$ROOT/out/wine-demo"
    export TELVARION_WINE_UNMANAGED=0   # a person's desktop keeps its window decorations
    source "$ROOT/tests/wine/env.sh"
    telvarion_wineserver
    wine "$RUNNER" "$(winepath -w "$DIST")" </dev/null
    exit $?
fi

# Xvfb has no window manager to draw frames and captions; with its windows unmanaged, Wine
# draws them itself, so the screenshots show the windows' titles.
export TELVARION_WINE_STATE="$ROOT/out/wine-demo-xvfb"
export TELVARION_FORCE_XVFB=1
source "$ROOT/tests/wine/env.sh"
# One cleanup for everything the session leaves behind: the server and display, the scratch folder.
WORK=$(mktemp -d)
cleanup() {
    telvarion_wine_down || true   # its wineserver -k fails when the server has gone
    rm -rf "$WORK"
}
trap cleanup EXIT
telvarion_wine_up
OUT="$ROOT/out/run"
rm -rf "$OUT" && mkdir -p "$OUT"
log="$OUT/session.log"
wine "$RUNNER" "$(winepath -w "$DIST")" --scripted "$(winepath -w "$OUT")" </dev/null >"$log" 2>&1
rc=$?
# The panel under the standard colours and under a high-contrast theme, side by side.
TELVARION_DIST="$DIST" wine "$ROOT/out/build-i686/tools/demo/telvarion_theme_shot.exe" "$(winepath -w "$OUT")" \
    </dev/null >>"$log" 2>&1 || rc=1
for bmp in "$OUT"/*.bmp; do
    [ -e "$bmp" ] && convert "$bmp" "${bmp%.bmp}.png" && rm -f "$bmp"
done
# status_row OUT: the six deployed status icons in greyscale, to check that each state shows by
# its shape and not only by its colour. Each tile holds the 16 and the 32 pixel image (the
# second and the first in the file, see tools/art/make_art.py), magnified pixel for pixel to 96,
# over a dark taskbar above and a light one below.
status_row() {
    local work=$WORK/status name ico bg
    mkdir -p "$work"
    local tiles=()
    for name in SKYPEOK_NODEVICE SKYPEOK_IDLE SKYPEOK_OFFHOOK NOSKYPE_NODEVICE NOSKYPE_IDLE NOSKYPE_OFFHOOK; do
        ico="$DIST/Resource/$name.ico"
        local rows=()
        for bg in '#202020' '#f3f3f3'; do
            rows+=(\( \( "${ico}[1]" -sample 600% \) \( "${ico}[0]" -sample 300% \)
                   -background "$bg" -alpha remove -bordercolor "$bg" -border 6 +append \))
        done
        convert "${rows[@]}" -append -colorspace Gray "$work/$name.png" || return 1
        tiles+=(-label "$name" "$work/$name.png")
    done
    montage -font DejaVu-Sans -pointsize 14 -background '#e8e8e8' "${tiles[@]}" -tile 6x1 -geometry +10+10 \
            -title 'Status icons in greyscale: 16 and 32 pixels, over a dark and a light taskbar' "$1"
}
# One contact sheet of every shipped language (about box and tray menu), so that a person can
# check each translation by looking; it replaces the pictures it is made of.
tiles=()
for tile in "$OUT"/*-language-*.png; do
    [ -e "$tile" ] || continue
    name=${tile##*-language-}
    tiles+=(-label "${name%.png}" "$tile")
done
if [ ${#tiles[@]} -gt 0 ]; then
    montage -font DejaVu-Sans -pointsize 14 -background '#e8e8e8' "${tiles[@]}" \
            -tile 4x -geometry +10+10 "$OUT/languages.png" && rm -f "$OUT"/*-language-*.png
    status_row "$OUT/status-grey.png" &&
        convert "$OUT/languages.png" "$OUT/status-grey.png" -background '#e8e8e8' -gravity center \
                -append +repage -depth 8 "$OUT/languages.png" && rm -f "$OUT/status-grey.png"
fi
tr -d '\r' <"$log" | grep -v '^[0-9a-f]*:\(fixme\|err\|warn\):' || true
echo "Screenshots: $(ls "$OUT"/*.png 2>/dev/null | wc -l) in $OUT"
exit $rc
