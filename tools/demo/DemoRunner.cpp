// Runs the deployed program with the simulated adapter and prints its debugger output.
//   DemoRunner DIST_DIR                 interactive: runs until the program ends
//   DemoRunner DIST_DIR --scripted OUT  plays a short session, saving screenshots in OUT
#include "ids.h"
#include "tests/support/Debuggee.h"
#include "tests/support/ProgramWindows.h"
#include "tools/demo/ScreenArea.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring g_shots;
int g_shotNumber = 0;

// Saves the whole screen, or the part of it that `area` gives, as the next numbered picture.
void Screenshot(const wchar_t* name, const RECT* area = nullptr) {
    wchar_t path[MAX_PATH];
    _snwprintf(path, MAX_PATH - 1, L"%s\\%02d-%s.bmp", g_shots.c_str(), ++g_shotNumber, name);
    path[MAX_PATH - 1] = 0;
    if (SaveScreenArea(area, path)) wprintf(L"screenshot %ls\n", path);
}

HWND WaitForWindow(DWORD pid, const wchar_t* cls, bool visible, HWND except = nullptr) {
    for (int i = 0; i < 100; ++i) {
        for (HWND hwnd : WindowsOfProcess(pid, cls))
            if (hwnd != except && (!visible || IsWindowVisible(hwnd))) return hwnd;
        Sleep(50);
    }
    return nullptr;
}

void Simulate(DWORD pid, const std::wstring& commands) {
    SimulatorCommand(pid, commands);
    wprintf(L"simulator: %ls\n", commands.c_str());
}

void Command(HWND panel, int id) { PostMessageW(panel, WM_TRAYICON_COMMAND, TRAYCMD_MENU, id); }

// Opens the tray menu as a right click on the icon would, and its language submenu, so a
// picture shows the list of languages. Returns the menu's window, or null.
HWND OpenLanguageList(DWORD pid, HWND panel, DWORD settleMs) {
    PostMessageW(panel, WM_TRAYICON_NOTIFY, IDR_TRAYMENU, WM_RBUTTONUP);
    HWND menu = WaitForWindow(pid, L"#32768", true);
    Sleep(settleMs);
    if (menu) {
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RIGHT, 0);
        Sleep(600);
    }
    return menu;
}

void CloseMenu(HWND panel, HWND menu, DWORD settleMs) {
    PostMessageW(panel, WM_CANCELMODE, 0, 0);
    for (int i = 0; i < 3 && menu; ++i) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    Sleep(settleMs);
}

// Opens the tray menu with its language list, lets it show, then closes it.
void ShowTrayMenu(DWORD pid, HWND panel, const wchar_t* shot) {
    HWND menu = OpenLanguageList(pid, panel, 400);
    Screenshot(shot);
    CloseMenu(panel, menu, 500);
}

struct Language {
    int key;
    std::wstring file;
};

// The languages that the deployment's LangType.ini offers, in menu order.
std::vector<Language> ShippedLanguages(const std::wstring& dist) {
    const std::wstring list = dist + L"\\Language\\LangType.ini";
    std::vector<Language> languages;
    for (int key = 0; key < 99; ++key) {
        const std::wstring name = std::to_wstring(key);
        wchar_t title[256] = L"", file[256] = L"";
        GetPrivateProfileStringW(L"Titles", name.c_str(), L"", title, 256, list.c_str());
        if (!title[0]) break;
        GetPrivateProfileStringW(L"Files", name.c_str(), L"", file, 256, list.c_str());
        std::wstring stem = file;
        if (stem.size() > 4 && _wcsicmp(stem.c_str() + stem.size() - 4, L".ini") == 0) stem.resize(stem.size() - 4);
        languages.push_back({key, stem});
    }
    return languages;
}

// One picture of a language: the about box with the tray menu and its language list open
// below it (the box's modal loop keeps the tray working), cut to the three windows.
void LanguageTile(DWORD pid, HWND panel, const Language& language) {
    Command(panel, language.key + 1);
    Sleep(500);
    Command(panel, ID_APP_ABOUT);
    HWND about = WaitForWindow(pid, L"#32770", true, panel);
    if (!about) return;
    SetWindowPos(about, nullptr, 16, 16, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Sleep(300);
    RECT area;
    GetWindowRect(about, &area);
    SetCursorPos(area.left, area.bottom + 12);
    HWND menu = OpenLanguageList(pid, panel, 300);
    for (HWND popup : WindowsOfProcess(pid, L"#32768")) {
        RECT r;
        if (IsWindowVisible(popup) && GetWindowRect(popup, &r)) UnionRect(&area, &area, &r);
    }
    InflateRect(&area, 6, 6);
    wchar_t name[64];
    _snwprintf(name, 63, L"language-%02d-%s", language.key, language.file.c_str());
    name[63] = 0;
    Screenshot(name, &area);
    CloseMenu(panel, menu, 400);
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    for (int i = 0; i < 40 && IsWindow(about); ++i) Sleep(50);
    if (IsWindow(about)) wprintf(L"the about box did not close for %ls\n", language.file.c_str());
}

int Scripted(Debuggee& child, const std::wstring& dist) {
    const DWORD pid = child.ProcessId();
    HWND panel = FindPanel(pid, 10000);
    if (!panel) return 1;
    Sleep(800);
    Screenshot(L"panel-at-start");

    Simulate(pid, L"online");
    Sleep(500);
    Simulate(pid, L"arrive 0x0123");
    Sleep(2800);  // the saved volumes are applied two seconds after the arrival
    Command(panel, ID_TRAY_CONFIGURE);
    Sleep(800);
    Screenshot(L"panel-saved-volumes");
    Simulate(pid, L"volumes 20 90");
    Sleep(1600);  // the sliders follow the device within a second
    Screenshot(L"panel-sliders-moved");
    // The tray icon (top left under Xvfb) follows the status: Skype, adapter, handset.
    Simulate(pid, L"offhook");
    Sleep(700);
    Screenshot(L"tray-offhook");
    Simulate(pid, L"onhook; offline");
    Sleep(700);
    Screenshot(L"tray-skype-offline");

    ShowTrayMenu(pid, panel, L"tray-menu-english");
    Command(panel, 2);  // the second language of LangType.ini
    Sleep(800);
    ShowTrayMenu(pid, panel, L"tray-menu-switched");

    Command(panel, ID_APP_ABOUT);
    HWND about = WaitForWindow(pid, L"#32770", true, panel);
    Sleep(600);
    Screenshot(L"about-box");
    if (about) PostMessageW(about, WM_COMMAND, IDOK, 0);
    Sleep(400);

    // A picture per shipped language, for the contact sheet that scripts/demo.sh puts together;
    // then back to the first language, so that the next session starts as this one did.
    const std::vector<Language> languages = ShippedLanguages(dist);
    for (const Language& language : languages) LanguageTile(pid, panel, language);
    if (!languages.empty()) Command(panel, languages.front().key + 1);
    Sleep(500);

    Command(panel, ID_TRAY_EXIT);
    if (child.WaitForExit(20000)) return 0;
    wprintf(L"the program did not end within 20 seconds of Exit\n");
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fwprintf(stderr, L"usage: DemoRunner DIST_DIR [--scripted SHOTS_DIR]\n");
        return 2;
    }
    const std::wstring dist = argv[1];
    const bool scripted = argc >= 4 && std::wstring(argv[2]) == L"--scripted";
    if (scripted) g_shots = argv[3];

    Debuggee child;
    const std::wstring exe = dist + L"\\Telvarion.exe";
    if (!child.Start(exe, L"\"" + exe + L"\"", dist)) {
        fwprintf(stderr, L"could not start %ls\n", exe.c_str());
        return 1;
    }
    int rc = 0;
    if (scripted) {
        rc = Scripted(child, dist);
        if (!child.Exited()) child.Kill();
    } else {
        while (!child.WaitForExit(1000)) {
        }
    }
    wprintf(L"--- debugger output ---\n");
    for (const auto& line : child.Lines()) wprintf(L"%s\n", line.c_str());
    return rc;
}
