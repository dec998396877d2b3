// The floor: the least a tray companion of this kind does to reach the tray, to measure the
// program against. It loads the device library by full path, runs a modal dialog from a
// template with two trackbars, installs the library with that dialog, adds one tray icon and
// ends when its thread gets WM_QUIT. With an adapter present it asks for the volumes once a
// second, the only periodic work such a program needs. Nothing else: no configuration, no
// language, no picture, no single-instance rule.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include "device/DeviceLibraryContract.h"
#include "ids.h"

namespace {

HMODULE g_library = nullptr;
NOTIFYICONDATAW g_icon;
constexpr UINT_PTR kPollTimer = 1;

void PollVolumes(HWND dialog) {
    int speaker = -1, mic = -1;
    if (auto get = FindDeviceOperation<GetVolumesOperation>(g_library)) get(&speaker, &mic);
    if (speaker != -1) SendDlgItemMessageW(dialog, IDC_SLIDER_SPEAKER, TBM_SETPOS, TRUE, speaker);
    if (mic != -1) SendDlgItemMessageW(dialog, IDC_SLIDER_MIC, TBM_SETPOS, TRUE, mic);
}

INT_PTR CALLBACK FloorProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        if (auto install = FindDeviceOperation<InstallTelvarionOperation>(g_library)) install(dialog);
        g_icon.cbSize = sizeof g_icon;
        g_icon.hWnd = dialog;
        g_icon.uID = IDR_TRAYMENU;
        g_icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        g_icon.uCallbackMessage = WM_TRAYICON_NOTIFY;
        g_icon.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
        lstrcpynW(g_icon.szTip, L"Floor", ARRAYSIZE(g_icon.szTip));
        Shell_NotifyIconW(NIM_ADD, &g_icon);
        return TRUE;
    case WM_DEVLIB_DEVICE_ARRIVED:
        SetTimer(dialog, kPollTimer, 1000, nullptr);
        return TRUE;
    case WM_DEVLIB_DEVICE_REMOVED:
        KillTimer(dialog, kPollTimer);
        return TRUE;
    case WM_TIMER:
        PollVolumes(dialog);
        return TRUE;
    case WM_DESTROY:
        KillTimer(dialog, kPollTimer);
        Shell_NotifyIconW(NIM_DELETE, &g_icon);
        if (auto uninstall = FindDeviceOperation<UninstallTelvarionOperation>(g_library)) uninstall();
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);

    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    wchar_t* name = path;
    for (wchar_t* p = path; *p; ++p)
        if (*p == L'\\') name = p + 1;
    if (name - path + 14 > MAX_PATH) return 1;
    lstrcpyW(name, L"Telvarion.dll");
    g_library = LoadLibraryW(path);
    if (!g_library) return 1;

    // The dialog manager's modal loop ends when the thread receives WM_QUIT.
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_TELVARION_DIALOG), nullptr, &FloorProc, 0);
    FreeLibrary(g_library);
    return 0;
}
