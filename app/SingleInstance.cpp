/*
 * Decides whether another instance runs through two named mutexes created initially owned, one
 * program-wide and one per user, and gives up that ownership at exit. A running panel is found by
 * its dialog title, then confirmed by its two trackbars and the file name of its executable, so
 * another program's dialog with the same title is passed over.
 */
#include "app/SingleInstance.h"
#include "framework/Text.h"
#include "ids.h"

#include <commctrl.h>
#include <shlwapi.h>

namespace {
const wchar_t kProgramMutex[] = L"Telvarion3.0";
}  // namespace

bool CSingleInstance::CreateAndTest(const wchar_t* name) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    // The error is read at once, before any other call can overwrite it. An existing mutex still
    // yields a handle, and that handle is kept.
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    // The first handle goes to slot 0 and the next to slot 1, so both stay open until this object
    // is destroyed.
    UniqueKernelHandle& slot = m_created[m_created[0] ? 1 : 0];
    slot.Reset(mutex);
    m_instanceMutex = mutex;
    return existed;
}

bool CSingleInstance::AnotherInstanceRuns() {
    if (CreateAndTest(kProgramMutex)) return true;

    wchar_t user[kTextUnits] = L"";
    DWORD size = kTextUnits;
    if (!GetUserNameW(user, &size)) user[0] = L'\0';
    wchar_t perUser[kTextUnits + 16];
    // When the user name cannot be read, the suffix alone becomes the per-user name.
    FormatText(perUser, kTextUnits + 16, L"%s%s", user, L"-Telvarion3.0");
    if (CreateAndTest(perUser)) return true;

    // Ownership of a mutex belongs to the thread, so Release can give up the program-wide mutex
    // through this second handle.
    m_programMutex.Reset(CreateMutexW(nullptr, TRUE, kProgramMutex));
    return false;
}

void CSingleInstance::Release() {
    if (!m_instanceMutex) return;
    ReleaseMutex(m_instanceMutex);
    ReleaseMutex(m_programMutex.Get());
}

namespace {
bool IsTrackbar(HWND dialog, int id) {
    wchar_t className[32] = L"";
    const HWND control = GetDlgItem(dialog, id);
    // A missing control fails before its class is asked, and class names are compared without
    // regard to case.
    return control && GetClassNameW(control, className, 32) && lstrcmpiW(className, TRACKBAR_CLASSW) == 0;
}

// The file name of the executable that runs `window`, or empty when it cannot be asked.
bool ImageNameOf(HWND window, wchar_t (&name)[kTextUnits]) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    const UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    wchar_t path[MAX_PATH * 2] = L"";
    DWORD size = MAX_PATH * 2;
    if (!process || !QueryFullProcessImageNameW(process.Get(), 0, path, &size)) return false;
    return CopyText(name, PathFindFileNameW(path));
}
}  // namespace

bool IsProgramPanel(HWND window) {
    if (!IsTrackbar(window, IDC_SLIDER_SPEAKER) || !IsTrackbar(window, IDC_SLIDER_MIC)) return false;
    wchar_t theirs[kTextUnits] = L"";
    wchar_t ours[kTextUnits + 1] = L"";
    GetModuleFileNameW(nullptr, ours, kTextUnits);
    return ImageNameOf(window, theirs) && lstrcmpiW(theirs, PathFindFileNameW(ours)) == 0;
}

HWND FindRunningPanel(const wchar_t* title) {
    if (!title || !*title) return nullptr;
    // Another program's dialog may carry the same title: only a panel of this program counts.
    for (HWND window = FindWindowExW(nullptr, nullptr, L"#32770", title); window;
         window = FindWindowExW(nullptr, window, L"#32770", title)) {
        if (IsProgramPanel(window)) return window;
    }
    return nullptr;
}

void ActivateRunningPanel(const wchar_t* title) {
    HWND panel = FindRunningPanel(title);
    if (!panel) return;
    ShowWindow(panel, SW_SHOW);
    SetForegroundWindow(panel);
}
