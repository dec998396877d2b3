// Replaces the platform seam for one test: records what the program asked of the shell, the
// message boxes and the debugger output, and answers without blocking. Restores on exit.
#pragma once
#include "platform/Platform.h"

#include <functional>
#include <string>
#include <vector>

struct TrayCall {
    DWORD message;  // NIM_ADD, NIM_MODIFY, NIM_DELETE
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    std::wstring tip;
};

struct ShellCall {
    HWND owner;
    std::wstring verb, file, parameters, directory;
    INT show;
};

struct MessageBoxCall {
    std::wstring text, caption;
    UINT type;
};

class SeamRecorder {
public:
    SeamRecorder();
    ~SeamRecorder();

    std::vector<TrayCall> tray;
    std::vector<ShellCall> shell;
    std::vector<MessageBoxCall> boxes;
    std::vector<std::wstring> debug;

    BOOL trayResult = TRUE;  // what the shell answers
    LANGID systemLanguage = 0x0409;
    bool highContrast = false;  // the theme SPI_GETHIGHCONTRAST reports

    size_t CountTray(DWORD message) const;
    // The picture of the last change of the icon's picture; null when there was none.
    HICON LastIcon() const;
    bool HasDebugLine(const std::wstring& fragment) const;
    void Clear();

    static SeamRecorder* Current();

private:
    PlatformCalls m_saved;
};

// Looks at the seam's calls on their way for one scope: each tray, shell and debugger call is
// shown to the listener set for it, then handed on to whatever answered before (a recorder,
// as a rule). Restores on exit. One tap at a time.
class SeamTap {
public:
    SeamTap();
    ~SeamTap();
    SeamTap(const SeamTap&) = delete;
    SeamTap& operator=(const SeamTap&) = delete;

    std::function<void(DWORD message, const NOTIFYICONDATAW& data)> onTray;
    std::function<void(const ShellCall& call)> onShell;
    std::function<void(const std::wstring& text)> onDebug;

private:
    static BOOL WINAPI Tray(DWORD message, PNOTIFYICONDATAW data);
    static HINSTANCE WINAPI Shell(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                  INT show);
    static void WINAPI Debug(LPCWSTR text);

    PlatformCalls m_next;
};
