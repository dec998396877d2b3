#include "app/CleanupMode.h"
#include "config/Configuration.h"
#include "app/SingleInstance.h"
#include "diag/DebugTrace.h"
#include "diag/DebuggerLines.h"
#include "framework/Handles.h"
#include "framework/Text.h"
#include "platform/Platform.h"

#include <cwchar>

namespace {
// The search pattern and every file path are built in buffers of this size; an entry whose
// path would not fit is skipped rather than cut, so that no other file is ever touched.
constexpr size_t kPathUnits = 256;

// The installation folder name is one element of the path of the copy to delete. A name that
// could lead out of the VirtualStore tree (a separator, a drive, "..") or one that may have
// been cut to fit its buffer names no copy of ours, and nothing is deleted for it.
bool IsOneFolderName(const wchar_t* name, DWORD length) {
    if (length == 0 || length >= kTextUnits - 1) return false;
    if (wcspbrk(name, L"\\/:") || wcsstr(name, L"..")) return false;
    return wcscmp(name, L".") != 0;
}

void DeleteVirtualisedCopy(const wchar_t* localAppData, const wchar_t* entry, const wchar_t* folder) {
    wchar_t path[kPathUnits];
    if (!FormatText(path, kPathUnits, L"%s\\VirtualStore\\%s\\%s\\Resource\\Custom.ini", localAppData, entry, folder))
        return;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
    DeleteFileW(path);
    TraceLog(L"delfile = %s", path);
}
}  // namespace

void RunCleanupMode(const wchar_t* windowTitle) {
    HWND running = FindRunningPanel(windowTitle);
    Platform().OutputDebugString(debugger_line::kCleanupStarted);

    wchar_t localAppData[kPathUnits];
    const DWORD got = GetEnvironmentVariableW(L"LOCALAPPDATA", localAppData, kPathUnits);
    if (got == 0) {
        Platform().OutputDebugString(debugger_line::kNoLocalAppData);
        return;
    }

    wchar_t folder[kTextUnits] = L"";
    const DWORD folderLength =
        ReadIniString(szInstallIniPath, szAppSection, L"Software", L"Telvarion", folder, kTextUnits);

    wchar_t pattern[kPathUnits];
    WIN32_FIND_DATAW entry;
    UniqueFindHandle find;
    if (got < kPathUnits && IsOneFolderName(folder, folderLength) &&
        FormatText(pattern, kPathUnits, L"%s\\VirtualStore\\*.*", localAppData))
        find.Reset(FindFirstFileW(pattern, &entry));
    if (find) {
        do {
            if (wcsstr(entry.cFileName, L"Program")) DeleteVirtualisedCopy(localAppData, entry.cFileName, folder);
        } while (FindNextFileW(find.Get(), &entry));
    }

    if (running) PostMessageW(running, WM_QUIT, 0, 0);
}
