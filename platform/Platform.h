// The seam: the few calls that leave the process or block, so that tests can watch them, and
// the session's theme, which every program of the session shares and which tests can neither
// change for one process alone nor, under Wine, switch to high contrast at all. Everything else
// (windows, menus, hooks, timers, INI files, mutexes) is called directly.
#pragma once
#include <windows.h>
#include <shellapi.h>

struct PlatformCalls {
    // The formatter takes a calling convention in a function pointer for a call.
    // clang-format off
    BOOL (WINAPI* ShellNotifyIcon)(DWORD message, PNOTIFYICONDATAW data);
    HINSTANCE (WINAPI* ShellExecute)(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters,
                                     LPCWSTR directory, INT show);
    int (WINAPI* MessageBox)(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
    void (WINAPI* OutputDebugString)(LPCWSTR text);
    LANGID (WINAPI* GetSystemDefaultLangID)();
    BOOL (WINAPI* SystemParametersInfo)(UINT action, UINT param, PVOID data, UINT winIni);
    // clang-format on
};

// The calls in force; the real Win32 functions unless a test replaced some of them.
PlatformCalls& Platform();
