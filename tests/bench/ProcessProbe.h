// What a benchmark reads about another process: when it put its icon in the tray, its CPU time,
// wake-ups and private memory. The tray add is seen the way Wine's shell reports it: a hidden
// window of the shell tray's class receives every Shell_NotifyIconW as WM_COPYDATA. The CPU
// time, the wake-ups and the memory come from the Linux process behind the Wine process
// (through Wine's Z: drive), since Wine does not fill those figures in for other processes.
#pragma once
#include <windows.h>

#include <map>
#include <string>

// A hidden "Shell_TrayWnd" window on this thread; pump this thread's messages for it to see
// anything. Only one may exist at a time.
class TrayWatcher {
public:
    TrayWatcher();
    ~TrayWatcher();
    bool Ok() const { return m_hwnd != nullptr; }
    // Performance-counter time of the first NIM_ADD from a window of `processId`; 0 while none.
    LONGLONG FirstAdd(DWORD processId) const;
    // How many notifications (add, modify, delete) a window of `processId` sent.
    int Count(DWORD processId) const;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    HWND m_hwnd = nullptr;
    std::map<DWORD, LONGLONG> m_firstAdd;
    std::map<DWORD, int> m_count;
};

// Dispatches this thread's messages for `ms` milliseconds, or until `process` ends.
void PumpMessages(DWORD ms, HANDLE process = nullptr);
LONGLONG Now();
double MillisecondsBetween(LONGLONG from, LONGLONG to);

// The Linux side of a Wine process, found by a text unique to its command line.
class LinuxProcess {
public:
    explicit LinuxProcess(const std::wstring& commandLineText);
    bool Ok() const { return m_pid != 0; }
    // CPU time of all its threads so far, in milliseconds (scheduler statistics).
    double CpuMilliseconds() const;
    // Times its threads went to sleep and were woken again (voluntary context switches).
    long long WakeUps() const;
    // Resident memory that no other process shares (Private_Clean + Private_Dirty), in KiB.
    long PrivateKiB() const;

private:
    unsigned long m_pid = 0;
};
