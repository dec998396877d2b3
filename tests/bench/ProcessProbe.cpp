/*
 * Records when other processes add tray icons and how often they notify the tray, and reads a
 * Linux process's CPU time, wake-ups and private memory through Z:\proc. The static window
 * procedure has no object argument, so it reaches the watcher through a file-level pointer that
 * the constructor sets and the destructor clears; the counts only grow while this thread pumps
 * messages, which PumpMessages does. LinuxProcess finds its pid once, by scanning the command line
 * of every numeric /proc entry. Each later query lists the task directory again, so threads
 * started since the last query are included.
 */
#include "tests/bench/ProcessProbe.h"
#include "tests/support/TempDir.h"

#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {
// Set to the live watcher by its constructor and cleared by its destructor; while it is null, Proc
// passes every message to DefWindowProcW.
TrayWatcher* g_watcher = nullptr;
const wchar_t kTrayClass[] = L"Shell_TrayWnd";

std::wstring ProcPath(unsigned long pid, const wchar_t* rest) {
    wchar_t path[128];
    // The pid in decimal followed by `rest`: pid 4321 with L"\\cmdline" gives
    // Z:\proc\4321\cmdline.
    swprintf(path, 128, L"Z:\\proc\\%lu%ls", pid, rest);
    return path;
}

// The value after `key` in a "Key: value" text such as /proc/<pid>/status.
long long Field(const std::string& text, const char* key) {
    // Returns 0 when the key is absent.
    const size_t at = text.find(key);
    if (at == std::string::npos) return 0;
    // atoll skips the blanks after the key and stops at the first non-digit, so "Private_Dirty:
    // 84 kB" gives 84.
    return std::atoll(text.c_str() + at + std::strlen(key));
}

std::vector<std::wstring> Threads(unsigned long pid) {
    std::vector<std::wstring> tasks;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(ProcPath(pid, L"\\task\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return tasks;
    do {
        // Only the numeric entries are thread ids, which leaves out "." and "..".
        if (found.cFileName[0] >= L'0' && found.cFileName[0] <= L'9')
            tasks.push_back(ProcPath(pid, L"\\task\\") + found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return tasks;
}
}  // namespace

LONGLONG Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double MillisecondsBetween(LONGLONG from, LONGLONG to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Counter ticks times 1000 over ticks per second: at a frequency of 10,000,000, a difference
    // of 25,000,000 ticks gives 2500 ms.
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

TrayWatcher::TrayWatcher() {
    g_watcher = this;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &TrayWatcher::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kTrayClass;
    RegisterClassW(&wc);
    // Without WS_VISIBLE and with zero size the window stays hidden; if creation fails, m_hwnd
    // stays null and Ok() reports it.
    m_hwnd = CreateWindowExW(0, kTrayClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
}

TrayWatcher::~TrayWatcher() {
    if (m_hwnd) DestroyWindow(m_hwnd);
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    UnregisterClassW(kTrayClass, GetModuleHandleW(nullptr));
    g_watcher = nullptr;
}

LONGLONG TrayWatcher::FirstAdd(DWORD processId) const {
    const auto found = m_firstAdd.find(processId);
    return found == m_firstAdd.end() ? 0 : found->second;
}

int TrayWatcher::Count(DWORD processId) const {
    const auto found = m_count.find(processId);
    return found == m_count.end() ? 0 : found->second;
}

LRESULT CALLBACK TrayWatcher::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COPYDATA && g_watcher) {
        // Wine's shell sends the owner window as wParam and the NIM_ code as dwData.
        const LONGLONG now = Now();
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        DWORD pid = 0;
        // If wParam is not a window, pid stays 0 and the message counts under process 0.
        GetWindowThreadProcessId(reinterpret_cast<HWND>(wp), &pid);
        // Counted whatever the NIM_ code, so Count covers adds, modifies and deletes.
        ++g_watcher->m_count[pid];
        // emplace leaves an existing entry alone, so only the first NIM_ADD of a process sets its
        // time.
        if (data && data->dwData == NIM_ADD) g_watcher->m_firstAdd.emplace(pid, now);
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void PumpMessages(DWORD ms, HANDLE process) {
    const DWORD start = GetTickCount();
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= ms) return;
        const DWORD count = process ? 1 : 0;
        // With no process the count is 0 and the handle is never read. The wait is at most what
        // remains of `ms`: with 1000 ms and 300 spent, up to 700 ms.
        const DWORD woke = MsgWaitForMultipleObjects(count, &process, FALSE, ms - spent, QS_ALLINPUT);
        if (process && woke == WAIT_OBJECT_0) return;
        MSG msg;
        // The whole queue is drained, because the next wait only wakes for input that is new since
        // this check.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

LinuxProcess::LinuxProcess(const std::wstring& commandLineText) {
    std::string wanted;
    // Both sides are lowered, so the match ignores case.
    for (wchar_t c : commandLineText) wanted += static_cast<char>(towlower(c));
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        // Entries that are not numbers, such as "self", give 0 and are skipped.
        const unsigned long pid = std::wcstoul(found.cFileName, nullptr, 10);
        if (!pid) continue;
        std::string line = ReadFileBytes(ProcPath(pid, L"\\cmdline"));
        // The arguments in cmdline are separated by NUL bytes; turning them into spaces lets a
        // text that spans arguments match. An empty text matches the first readable process.
        for (char& c : line) c = static_cast<char>(c ? std::tolower(static_cast<unsigned char>(c)) : ' ');
        if (line.find(wanted) != std::string::npos) {
            m_pid = pid;
            break;
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

double LinuxProcess::CpuMilliseconds() const {
    double ns = 0;
    // atof reads only the first field of schedstat, the time spent on the CPU in nanoseconds,
    // summed over the threads: 2,500,000 ns gives 2.5 ms.
    for (const std::wstring& task : Threads(m_pid)) ns += std::atof(ReadFileBytes(task + L"\\schedstat").c_str());
    return ns / 1e6;
}

long long LinuxProcess::WakeUps() const {
    long long switches = 0;
    for (const std::wstring& task : Threads(m_pid))
        switches += Field(ReadFileBytes(task + L"\\status"), "\nvoluntary_ctxt_switches:");
    return switches;
}

long LinuxProcess::PrivateKiB() const {
    const std::string rollup = ReadFileBytes(ProcPath(m_pid, L"\\smaps_rollup"));
    // smaps_rollup gives both figures in kB, so their sum is already in KiB.
    return static_cast<long>(Field(rollup, "Private_Clean:") + Field(rollup, "Private_Dirty:"));
}
