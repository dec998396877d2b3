// Start-up and idle of Telvarion.exe against the floor program, measured side by side under
// the same Wine: each run gets a fresh copy of the deployment tree and fresh per-user folders,
// and the two programs start in turn, so that whatever else the machine does falls on both.
// Prints Markdown tables; scripts/bench.sh puts them into BENCHMARKS.md.
//
//   telvarion_startup_bench.exe DIST_DIR FLOOR_EXE STEPS_EXE [PAIRS] [IDLE_SECONDS]
#include "tests/bench/ProcessProbe.h"
#include "tests/support/Debuggee.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TempDir.h"
#include "tests/support/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Bounds both WaitForTrayAdd and how long StartupSteps lets the steps program run before it is
// ended.
const DWORD kTrayTimeoutMs = 30000;
// CPU time and memory are read this long after the tray add, counted from the time of the add and
// not from when the add was noticed.
const DWORD kAfterTrayMs = 1000;
// After the tray add: the panel hides two seconds in, and the saved volumes go to an adapter
// two seconds after its arrival; idle starts once both are behind.
const DWORD kSettleMs = 4000;
// Pumped after each child ends, before the next tree is made.
const DWORD kBetweenRunsMs = 500;

// A deployment of its own: the built tree under app\, private APPDATA and LOCALAPPDATA.
struct Tree {
    explicit Tree(const std::wstring& dist, const std::wstring& floorExe, bool hidePanel = false) {
        // Each later step is joined with `ok`, so one failure keeps the tree marked failed.
        ok = CopyTree(dist, root / L"app");
        // The user's copy is made from the installation's at the first start.
        if (hidePanel)
            ok = ok && WritePrivateProfileStringW(L"Device", L"bHideTelvarionDlg", L"1",
                                                  (root / L"app\\Resource\\Custom.ini").c_str());
        CreateDirectoryW((root / L"appdata").c_str(), nullptr);
        CreateDirectoryW((root / L"localappdata").c_str(), nullptr);
        // With no floor executable the tree runs the program itself. Otherwise the floor is copied
        // into the same app folder under its own name, so both run with the same files and working
        // folder.
        exe = root / (floorExe.empty() ? L"app\\Telvarion.exe" : L"app\\TelvarionFloor.exe");
        if (!floorExe.empty()) ok = ok && CopyFileW(floorExe.c_str(), exe.c_str(), FALSE);
    }
    // Unique to this tree, so it finds the process behind it on the Linux side.
    std::wstring Leaf() const { return root.Path().substr(root.Path().find_last_of(L'\\') + 1); }

    TempDir root{L"bench"};
    std::wstring exe;
    bool ok = false;
};

std::map<std::wstring, std::wstring> ChildEnvironment(const Tree& tree, const wchar_t* simScript) {
    return {{L"APPDATA", tree.root / L"appdata"},
            {L"LOCALAPPDATA", tree.root / L"localappdata"},
            {L"TELVARION_SIM_SCRIPT", simScript ? simScript : L""}};
}

void SetEnvironment(const std::map<std::wstring, std::wstring>& variables) {
    for (const auto& [name, value] : variables)
        SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
}

// Ends a program the way both are made to end: WM_QUIT to the thread of its dialog.
void Quit(DWORD processId, HANDLE process) {
    // "#32770" is the standard dialog class; WM_QUIT ends the message loop of the thread that owns
    // the dialog.
    for (HWND hwnd : WindowsOfProcess(processId, L"#32770"))
        PostThreadMessageW(GetWindowThreadProcessId(hwnd, nullptr), WM_QUIT, 0, 0);
    // Pumps instead of sleeping, so the tray window keeps receiving while the program ends; it
    // stops early once the process has exited.
    PumpMessages(10000, process);
}

bool WaitForTrayAdd(const TrayWatcher& tray, DWORD processId, HANDLE process) {
    const DWORD start = GetTickCount();
    // Polls in slices of 5 ms, so the loop ends soon after the add arrives.
    while (!tray.FirstAdd(processId) && GetTickCount() - start < kTrayTimeoutMs) {
        // A process that exits before adding its icon fails at once instead of waiting out the
        // time-out.
        if (process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return false;
        PumpMessages(5, process);
    }
    // Read again after the loop, so an add that arrived in the last slice still counts.
    return tray.FirstAdd(processId) != 0;
}

struct StartupRun {
    bool ok = false;
    double trayMs = 0, cpuMs = 0;
    double privateKiB = 0;
};

StartupRun StartOnce(TrayWatcher& tray, const std::wstring& dist, const std::wstring& floorExe,
                     bool hidePanel = false) {
    StartupRun run;
    Tree tree(dist, floorExe, hidePanel);
    if (!tree.ok) return run;
    SetEnvironment(ChildEnvironment(tree, nullptr));
    std::wstring line = L"\"" + tree.exe + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // Taken before CreateProcessW, so trayMs also includes creating the process.
    const LONGLONG start = Now();
    if (!CreateProcessW(tree.exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, (tree.root / L"app").c_str(),
                        &si, &pi))
        return run;
    CloseHandle(pi.hThread);
    if (WaitForTrayAdd(tray, pi.dwProcessId, pi.hProcess)) {
        run.trayMs = MillisecondsBetween(start, tray.FirstAdd(pi.dwProcessId));
        const double since = MillisecondsBetween(tray.FirstAdd(pi.dwProcessId), Now());
        // Pumps only for the rest of the second: if the add was noticed 300 ms after it happened,
        // 700 ms remain; past 1 s there is no wait.
        if (since < kAfterTrayMs) PumpMessages(kAfterTrayMs - static_cast<DWORD>(since), pi.hProcess);
        LinuxProcess host(tree.Leaf());
        // The figures only count if the Linux process was found and the child was still running
        // when they were read.
        run.ok = host.Ok() && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
        run.cpuMs = host.CpuMilliseconds();
        run.privateKiB = host.PrivateKiB();
    }
    Quit(pi.dwProcessId, pi.hProcess);
    // If quitting did not end the program, it is terminated, and up to 10 s are allowed for it to
    // go.
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 10000);
    }
    CloseHandle(pi.hProcess);
    // Let Wine finish with the ended process before the next one starts.
    PumpMessages(kBetweenRunsMs);
    return run;
}

// Runs the step-by-step start-up in a fresh tree and adds its figures to `steps`, in order.
void StartupSteps(const std::wstring& dist, const std::wstring& stepsExe,
                  std::vector<std::pair<std::string, std::vector<double>>>& steps) {
    // With no floor executable, the tree's own program stays; the steps program is copied in
    // beside it, so it sees the same files.
    Tree tree(dist, L"");
    const std::wstring exe = tree.root / L"app\\TelvarionSteps.exe";
    const std::wstring output = tree.root / L"steps.txt";
    if (!tree.ok || !CopyFileW(stepsExe.c_str(), exe.c_str(), FALSE)) return;
    SetEnvironment(ChildEnvironment(tree, nullptr));
    // The output path is the only argument; the steps program writes its timings there, and they
    // are read back after it ends.
    std::wstring line = L"\"" + exe + L"\" \"" + output + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, (tree.root / L"app").c_str(), &si,
                        &pi))
        return;
    CloseHandle(pi.hThread);
    PumpMessages(kTrayTimeoutMs, pi.hProcess);
    // The steps program is ended if it is still running after kTrayTimeoutMs.
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    PumpMessages(kBetweenRunsMs);
    const std::string text = ReadFileBytes(output);
    size_t at = 0;
    // Each row is "name<TAB>milliseconds"; rows without a tab are skipped, and a last row without
    // a newline runs to the end of the text.
    for (size_t index = 0; at < text.size(); ++index) {
        const size_t end = text.find('\n', at);
        const std::string row = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        const size_t tab = row.find('\t');
        if (tab == std::string::npos) continue;
        const std::string name = row.substr(0, tab);
        auto found = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.first == name; });
        // Names keep the order they were first seen in, across all runs; a name seen only in a
        // later run goes at the end.
        if (found == steps.end()) found = steps.insert(steps.end(), {name, {}});
        // Each run adds one value per name, so with three runs each name ends up with three
        // values.
        found->second.push_back(std::atof(row.c_str() + tab + 1));
    }
}

struct IdleRun {
    bool ok = false;
    long long wakeUps = 0, watchedWakeUps = 0;
    double cpuMs = 0;
    int getVolumes = 0, otherLines = 0, trayCalls = 0;
};

// The same window of idle time twice: once left alone, for the wake-ups and the CPU time; once
// as a debuggee, so that the simulator's "sim: ..." lines can be counted (each debug line then
// costs a round trip to the debugger, which shows in that run's wake-ups).
IdleRun Idle(TrayWatcher& tray, const std::wstring& dist, const std::wstring& floorExe, bool adapter, DWORD seconds) {
    IdleRun run;
    {
        Tree tree(dist, floorExe);
        if (!tree.ok) return run;
        // With an adapter the child gets the simulator script "arrive"; without one, the variable
        // is removed.
        SetEnvironment(ChildEnvironment(tree, adapter ? L"arrive" : nullptr));
        std::wstring line = L"\"" + tree.exe + L"\"";
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (!CreateProcessW(tree.exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                            (tree.root / L"app").c_str(), &si, &pi))
            return run;
        CloseHandle(pi.hThread);
        bool alone = WaitForTrayAdd(tray, pi.dwProcessId, pi.hProcess);
        if (alone) {
            PumpMessages(kSettleMs, pi.hProcess);
            LinuxProcess host(tree.Leaf());
            // Readings taken once the settle time is over; the figures below are the differences
            // across the idle window, so 120 ms of CPU before and 135 ms after gives 15 ms.
            const double cpu = host.CpuMilliseconds();
            const long long wakeUps = host.WakeUps();
            PumpMessages(seconds * 1000, pi.hProcess);
            run.cpuMs = host.CpuMilliseconds() - cpu;
            run.wakeUps = host.WakeUps() - wakeUps;
            // The run only counts if the child was still running at the end.
            alone = host.Ok() && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT;
        }
        Quit(pi.dwProcessId, pi.hProcess);
        if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        PumpMessages(kBetweenRunsMs);
        // The debuggee run happens only after the quiet run succeeded.
        if (!alone) return run;
    }

    Tree tree(dist, floorExe);
    if (!tree.ok) return run;
    Debuggee child;
    if (!child.Start(tree.exe, L"\"" + tree.exe + L"\"", tree.root / L"app",
                     ChildEnvironment(tree, adapter ? L"arrive" : nullptr)))
        return run;
    const DWORD pid = child.ProcessId();
    // No process handle here, so the wait ends only on the add or the time-out.
    if (!WaitForTrayAdd(tray, pid, nullptr)) {
        child.Kill();
        return run;
    }
    PumpMessages(kSettleMs);
    LinuxProcess host(tree.Leaf());
    // Debug lines and tray calls from before the idle window are excluded by remembering the
    // counts at its start.
    const size_t firstLine = child.Lines().size();
    const int firstTray = tray.Count(pid);
    const long long wakeUps = host.WakeUps();
    PumpMessages(seconds * 1000);
    run.watchedWakeUps = host.WakeUps() - wakeUps;
    run.trayCalls = tray.Count(pid) - firstTray;
    const std::vector<std::string> lines = child.Lines();
    for (size_t i = firstLine; i < lines.size(); ++i) {
        // Lines that are neither a GetVolumes call nor the program's own line for a poll count as
        // other lines.
        if (lines[i].find("sim: GetVolumes") != std::string::npos)
            ++run.getVolumes;
        else if (lines[i].find(Narrow(DebuggerLineStart(debugger_line::kVolumesPolled))) ==
                 std::string::npos)  // the program's own line of each poll
            ++run.otherLines;
    }
    run.ok = host.Ok() && !child.Exited();
    // SYNCHRONIZE is enough for Quit to stop pumping when the process exits; if the handle is
    // null, Quit pumps its full 10 s.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    Quit(pid, process);
    if (process) CloseHandle(process);
    // The program gets another 5 s to exit; after that it is killed.
    if (!child.WaitForExit(5000)) child.Kill();
    PumpMessages(kBetweenRunsMs);
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // With an odd count this is the middle value; with four values it is the mean of the second
    // and third after sorting.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // Rounds to the nearest index: 10 values with q = 0.25 give 0.25 × 9 + 0.5 = 2.75, so index 2.
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

long long FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    // Joins the two 32-bit halves of the size; a file that cannot be read counts as 0 bytes.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct Series {
    const char* name;
    const char* target;
    std::vector<double> floor, program;
};

// Pairs by index, skipping a pair whose floor value is 0. The result is the median of the per-pair
// ratios, not the ratio of the two medians.
double PairRatio(const Series& s) {
    std::vector<double> ratios;
    for (size_t i = 0; i < s.floor.size() && i < s.program.size(); ++i)
        if (s.floor[i] > 0) ratios.push_back(s.program[i] / s.floor[i]);
    return Median(ratios);
}

void PrintTarget(const char* name, double ratio, double target) {
    std::printf("| %s | %.2f× | ≤ %.1f× | %s |\n", name, ratio, target, ratio <= target ? "met" : "not met");
}

void PrintSeries(const Series& s) {
    std::printf("| %s | %.1f (%.1f–%.1f) | %.1f (%.1f–%.1f) | %.2f× | %s |\n", s.name, Median(s.floor),
                Quantile(s.floor, 0.25), Quantile(s.floor, 0.75), Median(s.program), Quantile(s.program, 0.25),
                Quantile(s.program, 0.75), PairRatio(s), s.target);
}

void PrintIdle(const char* name, const IdleRun& r, DWORD seconds) {
    if (!r.ok) {
        std::printf("| %s | failed | | | | | |\n", name);
        return;
    }
    // Gives the per-second rates: 50 wake-ups over 10 s is 5.0/s.
    const double s = seconds;
    std::printf("| %s | %lld (%.1f/s) | %.1f | %d | %d | %d | %lld (%.1f/s) |\n", name, r.wakeUps,
                static_cast<double>(r.wakeUps) / s, r.cpuMs, r.getVolumes, r.trayCalls, r.otherLines, r.watchedWakeUps,
                static_cast<double>(r.watchedWakeUps) / s);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: telvarion_startup_bench DIST_DIR FLOOR_EXE STEPS_EXE [PAIRS] [IDLE_SECONDS]\n");
        return 2;
    }
    const std::wstring dist = argv[1];
    const std::wstring floorExe = argv[2];
    const std::wstring stepsExe = argv[3];
    // _wtoi returns 0 for text that is not a number, which std::max raises to 1.
    const int pairs = argc > 4 ? std::max(1, _wtoi(argv[4])) : 15;
    const DWORD idleSeconds = argc > 5 ? static_cast<DWORD>(std::max(1, _wtoi(argv[5]))) : 10;

    TrayWatcher tray;
    if (!tray.Ok()) {
        std::fprintf(stderr, "no tray window could be created\n");
        return 1;
    }
    // An empty text matches the first readable process, so this only checks that Z:\proc can be
    // read.
    if (!LinuxProcess(L"").Ok()) {
        std::fprintf(stderr, "the Linux processes cannot be read through Z:\\proc\n");
        return 1;
    }

    // One pair to warm the file cache and Wine's own start-up, not counted.
    StartOnce(tray, dist, floorExe);
    StartOnce(tray, dist, L"");

    Series toTray = {"Start to first tray add, ms", "≤ 1.2×", {}, {}};
    Series cpu = {"CPU time to 1 s after it, ms", "—", {}, {}};
    Series memory = {"Private memory 1 s after it, KiB", "≤ 1.1×", {}, {}};
    int failed = 0;
    for (int i = 0; i < pairs; ++i) {
        // Which of the two goes first changes from pair to pair, so neither always follows the other.
        StartupRun f, p;
        // Odd pairs start the program first and even pairs start the floor first.
        if (i % 2) {
            p = StartOnce(tray, dist, L"");
            f = StartOnce(tray, dist, floorExe);
        } else {
            f = StartOnce(tray, dist, floorExe);
            p = StartOnce(tray, dist, L"");
        }
        std::fprintf(stderr,
                     "pair %d: floor %.1f ms, %.1f ms CPU, %.0f KiB; Telvarion %.1f ms, %.1f ms CPU, %.0f KiB\n", i + 1,
                     f.trayMs, f.cpuMs, f.privateKiB, p.trayMs, p.cpuMs, p.privateKiB);
        // A failed pair is dropped whole, so the floor and program series stay the same length and
        // aligned by index for PairRatio.
        if (!f.ok || !p.ok) {
            ++failed;
            continue;
        }
        toTray.floor.push_back(f.trayMs), toTray.program.push_back(p.trayMs);
        cpu.floor.push_back(f.cpuMs), cpu.program.push_back(p.cpuMs);
        memory.floor.push_back(f.privateKiB), memory.program.push_back(p.privateKiB);
    }

    // The shipped configuration shows the panel for two seconds at start; the same program told
    // to keep it hidden shows what that costs.
    std::vector<double> hiddenCpu, hiddenMemory, hiddenTray;
    // At least three runs, otherwise a third of the pairs: 15 pairs give 5 runs.
    for (int i = 0; i < std::max(3, pairs / 3); ++i) {
        const StartupRun h = StartOnce(tray, dist, L"", true);
        if (!h.ok) continue;
        hiddenTray.push_back(h.trayMs), hiddenCpu.push_back(h.cpuMs), hiddenMemory.push_back(h.privateKiB);
    }

    const double floorKiB = static_cast<double>(FileBytes(floorExe)) / 1024;
    const double programKiB = static_cast<double>(FileBytes(dist + L"\\Telvarion.exe")) / 1024;

    std::printf("### Start-up against the floor\n\n");
    std::printf(
        "%zu pairs after one warm-up pair, floor and Telvarion.exe in turn, each in a fresh deployment "
        "tree%s. Medians, with the middle half of the runs in brackets; the ratio is the median of the "
        "pair-wise ratios.\n\n",
        toTray.floor.size(), failed ? " (some pairs failed and are left out)" : "");
    std::printf("| Figure | Floor | Telvarion | Ratio | Target |\n|---|---|---|---|---|\n");
    PrintSeries(toTray);
    PrintSeries(cpu);
    PrintSeries(memory);
    std::printf("| Executable size, KiB | %.1f | %.1f | %.2f× | ≤ 2.5× |\n\n", floorKiB, programKiB,
                floorKiB > 0 ? programKiB / floorKiB : 0.0);
    std::printf(
        "The same program with its panel kept hidden at start (`bHideTelvarionDlg=1` in the user's "
        "copy), %zu runs after the pairs, against the floor's medians above:\n\n",
        hiddenMemory.size());
    std::printf("| Figure | Telvarion, panel hidden | Ratio of medians |\n|---|---|---|\n");
    const auto hiddenRow = [](const char* name, const std::vector<double>& values, const std::vector<double>& floor) {
        const double f = Median(floor);
        std::printf("| %s | %.1f (%.1f–%.1f) | %.2f× |\n", name, Median(values), Quantile(values, 0.25),
                    Quantile(values, 0.75), f > 0 ? Median(values) / f : 0.0);
    };
    hiddenRow("Start to first tray add, ms", hiddenTray, toTray.floor);
    hiddenRow("CPU time to 1 s after it, ms", hiddenCpu, cpu.floor);
    hiddenRow("Private memory 1 s after it, KiB", hiddenMemory, memory.floor);
    std::printf("\n");

    std::printf("Targets in this run:\n\n| Figure | Ratio | Target | |\n|---|---|---|---|\n");
    PrintTarget("Start to first tray add", PairRatio(toTray), 1.2);
    PrintTarget("Private memory", PairRatio(memory), 1.1);
    PrintTarget("Executable size", floorKiB > 0 ? programKiB / floorKiB : 0.0, 2.5);
    std::printf("\n");

    // Always odd and at least 3, so each median is a single middle value: 15 pairs give 15 runs, 8
    // give 7, and 4 give 3.
    const int stepRuns = std::max(3, pairs / 2 * 2 - 1);
    std::vector<std::pair<std::string, std::vector<double>>> steps;
    for (int i = 0; i < stepRuns; ++i) StartupSteps(dist, stepsExe, steps);
    std::printf("### Where the start-up time goes\n\n");
    std::printf(
        "The program's own start-up calls in their order, timed one by one in %d fresh processes in "
        "fresh trees (medians). The floor reaches the tray in %.1f ms and Telvarion in %.1f ms (medians "
        "above).\n\n",
        stepRuns, Median(toTray.floor), Median(toTray.program));
    std::printf("| Step | Median, ms |\n|---|---|\n");
    double untilTray = 0;
    bool trayAdded = false;
    for (const auto& [name, values] : steps) {
        std::printf("| %s | %.2f |\n", name.c_str(), Median(values));
        // The tray add step is added before the flag is set, so the sum includes it; steps after
        // it are left out.
        if (!trayAdded) untilTray += Median(values);
        if (name.find("tray add") != std::string::npos) trayAdded = true;
    }
    std::printf("| *Sum of the medians up to and with the tray add* | %.1f |\n\n", untilTray);

    // Runs one after another: first both programs with no adapter, then both with an adapter.
    const IdleRun floorQuiet = Idle(tray, dist, floorExe, false, idleSeconds);
    const IdleRun programQuiet = Idle(tray, dist, L"", false, idleSeconds);
    const IdleRun floorPolling = Idle(tray, dist, floorExe, true, idleSeconds);
    const IdleRun programPolling = Idle(tray, dist, L"", true, idleSeconds);
    std::printf("### Idle\n\n");
    // %lu needs unsigned long, hence the casts of the DWORD values.
    std::printf(
        "%lu seconds, from %lu ms after the tray add on (the start-up hide and the first volume "
        "poll are behind by then), in a prefix whose windows are unmanaged, so Wine never waits for a "
        "window manager. Wake-ups are the times the process's threads went to sleep and were woken, "
        "read from Linux (every request to the Wine server is one). Each program runs this twice: left "
        "alone (wake-ups, CPU) and as a debuggee, where the simulator's \"sim: ...\" lines count the "
        "library calls; a debugger makes every debug line a round trip, which the last column shows.\n\n",
        static_cast<unsigned long>(idleSeconds), static_cast<unsigned long>(kSettleMs));
    std::printf(
        "| Run | Wake-ups | CPU, ms | GetVolumes calls | Tray calls | Other debug lines | Wake-ups as a debuggee |\n"
        "|---|---|---|---|---|---|---|\n");
    PrintIdle("Floor, no adapter", floorQuiet, idleSeconds);
    PrintIdle("Telvarion, no adapter", programQuiet, idleSeconds);
    PrintIdle("Floor, adapter connected", floorPolling, idleSeconds);
    PrintIdle("Telvarion, adapter connected", programPolling, idleSeconds);
    std::printf("\n");
    return 0;
}
