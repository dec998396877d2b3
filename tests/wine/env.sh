# Sourced by the test and run scripts and by tests/wine/run: one private Wine prefix, one
# persistent wineserver and one X display for the whole run. Idempotent and quiet; every
# background process writes to files and reads /dev/null, since wineserver inherits pipes.
TELVARION_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/../.." && pwd)
TELVARION_WINE_STATE=${TELVARION_WINE_STATE:-$TELVARION_ROOT/out/wine}
export WINEPREFIX=${TELVARION_WINEPREFIX:-$TELVARION_WINE_STATE/prefix}
# A 32-bit prefix, as the program is 32-bit; the install tests make a 64-bit one as well.
export WINEARCH=${TELVARION_WINEARCH:-win32}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$TELVARION_WINE_STATE"

telvarion_display() {
    # Keep a display that is already there; otherwise one Xvfb per state folder.
    if [ -n "${DISPLAY:-}" ] && [ -z "${TELVARION_FORCE_XVFB:-}" ]; then return 0; fi
    local file="$TELVARION_WINE_STATE/display" num pid
    if [ -f "$file" ]; then
        read -r num pid <"$file"
        if kill -0 "$pid" 2>/dev/null; then export DISPLAY=":$num"; return 0; fi
    fi
    for num in $(seq 90 130); do
        [ -e "/tmp/.X11-unix/X$num" ] || [ -e "/tmp/.X$num-lock" ] && continue
        Xvfb ":$num" -screen 0 1280x1024x24 -nolisten tcp </dev/null >"$TELVARION_WINE_STATE/xvfb.log" 2>&1 &
        pid=$!
        for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
        # Another run (a second mutation lane, another checkout) may have taken the same free
        # number at the same moment: the display is ours only if the lock holds our Xvfb's id.
        if [ "$(tr -d ' \n' <"/tmp/.X$num-lock" 2>/dev/null)" != "$pid" ]; then
            kill "$pid" 2>/dev/null
            continue
        fi
        echo "$num $pid" >"$file"
        export DISPLAY=":$num"
        return 0
    done
    echo "no free X display" >&2
    return 1
}

telvarion_wineserver() {
    # A prefix made on first use, with winedbg's crash dialog switched off so that nothing
    # ever waits for a click, and for tests windows left unmanaged: with no window manager on
    # the display, Wine would otherwise wait about two seconds at every hide of a visible
    # window. Then one persistent server for every process of the run.
    if [ ! -f "$TELVARION_WINE_STATE/prefix.ready" ]; then
        wineboot -i </dev/null >"$TELVARION_WINE_STATE/wineboot.log" 2>&1 || true
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashNotification /t REG_DWORD /d 0 /f \
            </dev/null >>"$TELVARION_WINE_STATE/wineboot.log" 2>&1 || true
        if [ "${TELVARION_WINE_UNMANAGED:-1}" = 1 ]; then
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
                </dev/null >>"$TELVARION_WINE_STATE/wineboot.log" 2>&1 || true
        fi
        # The prefix's own processes started before these settings; start them afresh.
        wineboot -s </dev/null >>"$TELVARION_WINE_STATE/wineboot.log" 2>&1 || true
        wineserver -w </dev/null >>"$TELVARION_WINE_STATE/wineboot.log" 2>&1 || true
        touch "$TELVARION_WINE_STATE/prefix.ready"
    fi
    [ -f "$TELVARION_WINE_STATE/fonts.ready" ] || telvarion_fonts
    # Fails harmlessly when the server already runs.
    wineserver -p </dev/null >>"$TELVARION_WINE_STATE/wineserver.log" 2>&1 || true
}

telvarion_fonts() {
    # Wine reads its own fonts, Tahoma and MS Sans Serif (the faces the dialog templates ask
    # for), from the prefix's Fonts folder, and Debian keeps them apart in fonts-wine: link
    # them in. Tahoma has no Hebrew, Vietnamese, Chinese, Japanese or Korean letters; as on
    # Windows, the system link names the fonts that supply them. Right-to-left text does not
    # follow the links in Wine, so Tahoma itself gets DejaVu's Hebrew letters (add_hebrew.py).
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" font face
    local dejavu=/usr/share/fonts/truetype/dejavu
    mkdir -p "$fonts"
    for font in /usr/share/wine/fonts/*; do
        if [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ]; then ln -s "$font" "$fonts/" || true; fi
    done
    for font in tahoma:DejaVuSans tahomabd:DejaVuSans-Bold; do
        if [ -f "/usr/share/wine/fonts/${font%%:*}.ttf" ] && [ -f "$dejavu/${font##*:}.ttf" ] &&
           /usr/bin/python3 "$TELVARION_ROOT/tests/wine/add_hebrew.py" "/usr/share/wine/fonts/${font%%:*}.ttf" \
               "$dejavu/${font##*:}.ttf" "$fonts/${font%%:*}.new" 2>>"$TELVARION_WINE_STATE/wineboot.log"; then
            rm -f "$fonts/${font%%:*}.ttf" && mv "$fonts/${font%%:*}.new" "$fonts/${font%%:*}.ttf"
        fi
    done
    for face in Tahoma "Tahoma Bold" "MS Shell Dlg" "MS Shell Dlg 2" "MS Sans Serif" "Microsoft Sans Serif"; do
        wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$face" \
            /t REG_MULTI_SZ /d 'DejaVuSans.ttf,DejaVu Sans\0wqy-microhei.ttc,WenQuanYi Micro Hei' /f \
            </dev/null >>"$TELVARION_WINE_STATE/wineboot.log" 2>&1 || true
    done
    touch "$TELVARION_WINE_STATE/fonts.ready"
}

telvarion_wine_up() { telvarion_display && telvarion_wineserver; }

telvarion_wine_down() {
    wineserver -k </dev/null >/dev/null 2>&1
    local file="$TELVARION_WINE_STATE/display" num pid
    if [ -f "$file" ]; then
        read -r num pid <"$file"
        kill "$pid" 2>/dev/null
        rm -f "$file"
    fi
}
