// One start-up of the program taken apart: the same objects and calls in the same order as
// Telvarion.exe's own start-up, with the clock read between them, in a fresh process in a fresh
// deployment tree (so that every first-time cost is paid as it is at a real start). The panel
// is created without a modal loop; the clock is read inside it at the platform seam: at the
// system language query (which opens the language choice) and at each tray call.
// telvarion_startup_bench copies this beside a deployment, runs it and gathers the figures.
//
//   TelvarionSteps.exe OUTPUT_FILE      writes "<step>\t<milliseconds>" lines
#include "config/Configuration.h"
#include "app/DeviceLibraryLoader.h"
#include "app/IntegrityCheck.h"
#include "app/SingleInstance.h"
#include "device/TelvarionDlg.h"
#include "diag/DebugTrace.h"
#include "framework/Application.h"
#include "i18n/LanguageManager.h"
#include "platform/Platform.h"

#include <commctrl.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Step {
    std::string name;
    double ms;
};
std::vector<Step> g_steps;
LARGE_INTEGER g_last;
int g_modifies = 0;

double Between(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Adds the time since the last mark to the step of that name.
void Mark(const std::string& name) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const double ms = Between(g_last, now);
    g_last = now;
    for (Step& step : g_steps)
        if (step.name == name) {
            step.ms += ms;
            return;
        }
    g_steps.push_back({name, ms});
}

const char kModifies[] = "tray modifies (the shell's round trips)";

// The real calls, kept before the timed ones take their place.
PlatformCalls g_real;

BOOL WINAPI TimedNotify(DWORD message, PNOTIFYICONDATAW data) {
    if (message == NIM_ADD) Mark("panel: template, sliders, look, title and tooltip reads");
    // The status is shown twice: after the language choice, and after the library's start.
    if (message == NIM_MODIFY)
        Mark(g_modifies == 0   ? "language load, first status icon load"
             : g_modifies == 2 ? "device library install, sliders, second status icon load"
                               : kModifies);
    const BOOL result = g_real.ShellNotifyIcon(message, data);
    if (message == NIM_ADD) Mark("tray add (the shell's round trip)");
    if (message == NIM_MODIFY) {
        Mark(kModifies);
        ++g_modifies;
    }
    return result;
}

LANGID WINAPI TimedLanguage() {
    Mark("hide-at-start read");
    return g_real.GetSystemDefaultLangID();
}

// Milliseconds from this process's creation to now (the loader and the C runtime's start).
double SinceProcessCreation() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(now) - ticks(created)) / 10000.0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const double toMain = SinceProcessCreation();
    QueryPerformanceCounter(&g_last);
    if (argc < 2) return 2;
    g_steps.push_back({"process creation to main", toMain});

    // The process-wide objects, in the program's order.
    CApplication app;
    CDebugTrace trace;
    CLanguageManager languages;
    Mark("process-wide objects (trace switch, language manager)");
    g_real = Platform();
    Platform().ShellNotifyIcon = &TimedNotify;
    Platform().GetSystemDefaultLangID = &TimedLanguage;

    CoInitialize(nullptr);
    Mark("COM");
    INITCOMMONCONTROLSEX icc = {8, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    Mark("common controls");
    PrepareConfiguration();
    Mark("configuration: paths and the per-user copy");
    wchar_t title[260] = L"";
    ReadAppString(L"SWText", title);
    Mark("configuration: title");
    CSingleInstance instance;
    instance.AnotherInstanceRuns();
    Mark("single-instance mutexes");
    const bool intact = CheckResourceIntegrity();
    Mark("integrity check");
    auto* panel = new CTelvarionDlg();
    Mark("panel object (icon 128)");
    HMODULE library = LoadDeviceLibrary();
    Mark("device library load");
    // Every windowed program pays for its first window, when the graphics driver starts; the
    // floor pays it too. Taken here apart, so that the panel's own share shows.
    DestroyWindow(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    Mark("the platform's first window (graphics driver start; the floor's too)");
    panel->SetLibraryModule(library);
    languages.InstallHook();
    Mark("window hook");
    const bool created = intact && library && panel->Create();
    Mark("rest of the panel's initialisation");

    FILE* out = _wfopen(argv[1], L"w");
    if (!out) return 1;
    for (const Step& step : g_steps) std::fprintf(out, "%s\t%.3f\n", step.name.c_str(), step.ms);
    std::fclose(out);
    // Tidy enough for a measuring run: the icon leaves the tray, the process ends.
    if (created) DestroyWindow(panel->GetSafeHwnd());
    return created ? 0 : 1;
}
