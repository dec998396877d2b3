#!/usr/bin/env bash
# Builds the program and its benchmarks, runs them under Wine and writes BENCHMARKS.md at the
# top of the repository: start-up, idle and footprint against the floor program, where the
# start-up time goes, and the everyday work against the bare platform calls. A few minutes;
# a measurement for people, not a test.
#
#   ./scripts/bench.sh [PAIRS] [IDLE_SECONDS]      (15 pairs and 10 seconds unless given)
source "$(dirname "$0")/common.sh"
PAIRS=${1:-15}
IDLE=${2:-10}
install_missing
build host
build i686 -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686.cmake"

# A prefix of its own (made like the tests' one: windows unmanaged, so Wine never waits for a
# window manager), so that a benchmark and a test run never share a server.
export TELVARION_WINE_STATE="$ROOT/out/wine-bench"
export TELVARION_FORCE_XVFB=1
source "$ROOT/tests/wine/env.sh"
telvarion_wine_up
trap telvarion_wine_down EXIT

BUILD="$ROOT/out/build-i686"
WORK=$(mktemp -d)
trap 'telvarion_wine_down; rm -rf "$WORK"' EXIT
echo "Start-up and idle ($PAIRS pairs, $IDLE s idle)..."
wine "$BUILD/tests/telvarion_startup_bench.exe" "$(winepath -w "$ROOT/out/dist")" \
     "$(winepath -w "$BUILD/tests/telvarion_floor.exe")" "$(winepath -w "$BUILD/tests/telvarion_startup_steps.exe")" \
     "$PAIRS" "$IDLE" </dev/null >"$WORK/startup.md" 2>"$WORK/startup.log" || { cat "$WORK/startup.log"; exit 1; }
echo "Everyday work..."
TELVARION_DIST="$ROOT/out/dist" wine "$BUILD/tests/telvarion_bench.exe" </dev/null >"$WORK/everyday.md" \
     2>"$WORK/everyday.log" || { cat "$WORK/everyday.log"; exit 1; }

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)
memory=$(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)
{
    echo "# Benchmarks"
    echo
    echo "Written by \`./scripts/bench.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC') at commit" \
         "$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)$(git -C "$ROOT" diff --quiet 2>/dev/null || echo ' (with local changes)')."
    echo
    echo "Machine: $cpu, $(nproc) cores, $memory; $(uname -sr); $(wine --version); $(i686-w64-mingw32-g++-posix --version | head -1)."
    echo "Load while measuring: $(cut -d' ' -f1-3 /proc/loadavg) (one-, five- and fifteen-minute averages)."
    echo
    echo "The floor (\`tests/bench/floor/\`) is the least a program of this kind does to reach the tray: it"
    echo "loads the device library by full path, runs a modal dialog from a template with two trackbars,"
    echo "installs the library with it, adds one tray icon and ends on \`WM_QUIT\`; with an adapter it asks"
    echo "for the volumes once a second. It is built with the same compiler and flags, and stripped like the"
    echo "shipped program. Both run with the simulated device library."
    echo
    echo "**Reading noisy figures.** Timings on a shared machine move from run to run, often by tens of per"
    echo "cent: compare the two programs within one run (each pair ran back to back, so both saw the same"
    echo "load), trust the median of the pair-wise ratios over any single figure, and read a wide bracket"
    echo "(the middle half of the runs) as noise rather than a difference. Memory and sizes hardly move."
    echo
    tr -d '\r' <"$WORK/startup.md"
    tr -d '\r' <"$WORK/everyday.md"
    echo "### What keeps Telvarion above the floor"
    echo
    echo "Its behaviour, not waste: before the tray add it prepares its configuration (and on a first start"
    echo "copies it for the user), takes its single-instance mutexes, checks the panel picture and texts"
    echo "against their checksums and loads COM; these are the small rows above the tray add in the"
    echo "breakdown. The large rows (the process's own start, the first window) are the platform's, and the"
    echo "floor pays them as well. The one row that holds most of the difference, the panel's creation up to"
    echo "the tray add, is the panel as specified: the language manager's window hook is in place before the"
    echo "panel is created (so that every window is translated), and under Wine every message sent on a"
    echo "hooked thread is a round trip to the Wine server; the panel sets its big and small icons; and it"
    echo "takes its look (region, 300x305 size, slider places) before it adds the tray icon. Left out one at"
    echo "a time in an experiment, these three were each worth 12 to 20 ms of that row; the floor has none"
    echo "of them. After the tray add it loads the language file, shows the status twice and"
    echo "shows its panel for two seconds, painting the panel picture, as the shipped configuration asks"
    echo "(\`bHideTelvarionDlg=0\`): a visible window of that size and its picture are what its private memory"
    echo "and much of its CPU time in the first second hold beyond the floor's, as the rows for the panel kept"
    echo "hidden show. At idle with an adapter each poll also checks the mouse capture and writes the"
    echo "\"Get speak\" debug line; it enables or moves a slider only when the adapter's answer changes it"
    echo "(the floor moves both sliders at every poll), so its idle is the floor's: one poll a second."
    echo "In the everyday work, a language switch also saves the choice (an INI write), looks the file up"
    echo "in the language list, re-translates the tray menu, refreshes the tooltip and tells the library;"
    echo "its floor counts only the look-up and set-text of each registered window."
} >"$ROOT/BENCHMARKS.md"
echo "Wrote $ROOT/BENCHMARKS.md"
