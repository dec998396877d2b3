#!/usr/bin/env bash
# Builds the program and its benchmarks, runs them under Wine and writes BENCHMARKS.md at the
# top of the repository: start-up, idle and footprint against the floor program, where the
# start-up time goes, and the everyday work against the bare platform calls. A few minutes;
# a measurement for people, not a test. It writes the measured facts only (how they were taken,
# the figures, the targets met or not); what they mean is docs/BENCHMARKS-READING.md, written
# by hand, which this script never touches.
#
#   ./scripts/bench.sh [PAIRS] [IDLE_SECONDS]      (15 pairs and 10 seconds unless given)
source "$(dirname "$0")/common.sh"
PAIRS=${1:-15}
IDLE=${2:-10}
install_missing
build host
build i686

# A prefix of its own (made like the tests' one: windows unmanaged, so Wine never waits for a
# window manager), so that a benchmark and a test run never share a server.
export TELVARION_WINE_STATE="$ROOT/out/wine-bench"
export TELVARION_FORCE_XVFB=1
source "$ROOT/tests/wine/env.sh"
BUILD="$ROOT/out/build-i686"
WORK=$(mktemp -d)
cleanup() {
    telvarion_wine_down || true   # its wineserver -k fails when the server has gone
    rm -rf "$WORK"
}
trap cleanup EXIT
telvarion_wine_up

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
    echo "It holds the measured figures only; what they mean is in"
    echo "[docs/BENCHMARKS-READING.md](docs/BENCHMARKS-READING.md), which is written by hand."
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
    tr -d '\r' <"$WORK/startup.md"
    tr -d '\r' <"$WORK/everyday.md"
} >"$ROOT/BENCHMARKS.md"
echo "Wrote $ROOT/BENCHMARKS.md"
