// How long the program's everyday work takes against the bare platform calls it is made of,
// and whether its memory stays put while doing it over and over: a status change, a language
// switch, a repaint of the panel's face and the start-up integrity check. Run by hand or by
// scripts/bench.sh; it prints a Markdown table.
#include "config/Configuration.h"
#include "config/ProgramPath.h"
#include "app/IntegrityCheck.h"
#include "core/Checksum.h"
#include "ids.h"
#include "tests/inproc/PanelFixture.h"

#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The committed memory of the process (Wine leaves PrivateUsage at 0, but fills this).
SIZE_T CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

struct Figure {
    double program, floor, ratio;  // microseconds per run, medians; median of the round ratios
    long committedKiB;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs both a few times to settle, then `count` times each under the clock, in rounds that
// take turns, so that both see the same load of a shared machine. The test seam's records and
// the simulator's journal are emptied at every run, so that only the program's own memory is
// counted; the floor pays for the same emptying.
Figure Compare(PanelFixture& f, int count, const std::function<void(int)>& program,
               const std::function<void(int)>& floor) {
    const auto timed = [&](const std::function<void(int)>& work, int runs, int first) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = first; i < first + runs; ++i) {
            work(i);
            f.seam.Clear();
            f.ClearJournal();
        }
        QueryPerformanceCounter(&end);
        return Milliseconds(start, end) * 1000.0 / runs;
    };
    timed(program, 50, 0);
    timed(floor, 50, 0);
    const int rounds = 10;
    const int runs = std::max(1, count / rounds);
    std::vector<double> programTimes, floorTimes, ratios;
    const SIZE_T before = CommittedBytes();
    for (int r = 0; r < rounds; ++r) {
        programTimes.push_back(timed(program, runs, r * runs));
        floorTimes.push_back(timed(floor, runs, r * runs));
        ratios.push_back(programTimes.back() / floorTimes.back());
    }
    const SIZE_T after = CommittedBytes();
    return {Median(programTimes), Median(floorTimes), Median(ratios), static_cast<long>(after - before) / 1024};
}

void Row(const char* operation, int count, const Figure& figure, const char* floorMadeOf) {
    std::printf("| %s | %d | %.1f | %.1f | %.2f× | %s | %+ld |\n", operation, count, figure.program, figure.floor,
                figure.ratio, floorMadeOf, figure.committedKiB);
}

std::wstring BesideProgram(const wchar_t* name) { return std::wstring(GetModuleDir().text) + name; }

// One modify of the tray icon through the same seam the program uses.
void TrayModify(HWND owner, UINT flags, HICON icon, const wchar_t* tip) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = IDR_TRAYMENU;
    data.uFlags = flags;
    data.hIcon = icon;
    lstrcpynW(data.szTip, tip, ARRAYSIZE(data.szTip));
    Platform().ShellNotifyIcon(NIM_MODIFY, &data);
}

}  // namespace

int main() {
    PanelFixture f;
    f.tree.WriteUserIni("[SoftInfo]\r\nVersion=3.0.1\r\n[Device]\r\nbHideTelvarionDlg=1\r\n");
    if (!f.Start()) {
        std::fprintf(stderr, "the panel could not be created (is TELVARION_DIST set?)\n");
        return 1;
    }
    HWND panel = f.Hwnd();
    std::printf("### Everyday work against its floor\n\n");
    std::printf(
        "Microseconds per run in one process with the panel up (tray calls go to the test "
        "recorder, for the program and its floor alike); the floor is the bare platform calls "
        "the operation is made of. Both run in ten rounds that take turns; the figures are the "
        "medians of the rounds and the median of the round-by-round ratios. Committed memory is "
        "the change over all runs.\n\n");
    std::printf(
        "| Operation | Runs | Telvarion, µs | Floor, µs | Ratio | Floor made of | Committed KiB |\n"
        "|---|---|---|---|---|---|---|\n");

    // A status change: one icon file loaded, then the picture and the tooltip modified.
    const std::wstring iconFile = BesideProgram(L"\\Resource\\NOSKYPE_OFFHOOK.ico");
    const Figure status = Compare(
        f, 5000, [&](int i) { SendMessageW(panel, i % 2 ? WM_DEVLIB_OFFHOOK : WM_DEVLIB_ONHOOK, 0, 0); },
        [&](int) {
            HICON icon = static_cast<HICON>(LoadImageW(nullptr, iconFile.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
            TrayModify(panel, NIF_ICON, icon, L"");
            TrayModify(panel, NIF_TIP, nullptr, L"Telvarion");
            if (icon) DestroyIcon(icon);
        });
    Row("Status change", 5000, status, "1 icon load + 2 tray modifies");

    // A language switch re-translates every registered window; its floor is one lookup in the
    // language file and one set-text for each of them.
    const size_t windows = f.languages.RegisteredWindows().size();
    const std::wstring languageFile = BesideProgram(L"\\Language\\French.ini");
    const Figure language = Compare(
        f, 1000, [&](int i) { f.Command(1 + i % 3); },
        [&](int) {
            wchar_t text[260];
            for (size_t w = 0; w < windows; ++w) {
                GetPrivateProfileStringW(L"WindowText", L"Telvarion Panel", L"Telvarion Panel", text, 260,
                                         languageFile.c_str());
                SetWindowTextW(panel, text);
            }
        });
    char languageFloorText[64];
    std::snprintf(languageFloorText, sizeof languageFloorText, "%zu × (1 INI lookup + 1 set-text)", windows);
    Row("Language switch (3 files in turn)", 1000, language, languageFloorText);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 300, 305);
    HGDIOBJ old = SelectObject(memory, canvas);
    const std::wstring picture = BesideProgram(L"\\Resource\\bk.bmp");
    const Figure repaint = Compare(
        f, 2000, [&](int) { SendMessageW(panel, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0); },
        [&](int) {
            HBITMAP bitmap =
                static_cast<HBITMAP>(LoadImageW(nullptr, picture.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
            HDC source = CreateCompatibleDC(memory);
            HGDIOBJ previous = SelectObject(source, bitmap);
            BitBlt(memory, 0, 0, 300, 305, source, 0, 0, SRCCOPY);
            SelectObject(source, previous);
            DeleteDC(source);
            DeleteObject(bitmap);
        });
    Row("Panel face repaint", 2000, repaint, "1 bitmap load + 1 blit");
    SelectObject(memory, old);
    DeleteObject(canvas);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    // The integrity check reads the picture once and nine keys of the installation's file.
    if (!CheckResourceIntegrity()) std::fprintf(stderr, "the integrity check fails in the bench's tree\n");
    const Figure integrity = Compare(
        f, 500, [&](int) { CheckResourceIntegrity(); },
        [&](int) {
            static unsigned char bytes[checksum::kFileBufferSize];
            HANDLE file =
                CreateFileW(picture.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD got = 0;
            if (file != INVALID_HANDLE_VALUE) {
                ReadFile(file, bytes, sizeof bytes, &got, nullptr);
                CloseHandle(file);
            }
            wchar_t text[260];
            for (int key = 0; key < 9; ++key)
                GetPrivateProfileStringW(szAppSection, L"Version", L"", text, 260, szInstallIniPath);
        });
    Row("Integrity check at start-up", 500, integrity, "1 file read + 9 INI lookups");
    std::printf("\nCommitted memory with the panel up: %lu KiB.\n\n",
                static_cast<unsigned long>(CommittedBytes() / 1024));
    return 0;
}
