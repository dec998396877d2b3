/*
 * Sets up a private copy of the distribution, starts the program from it with its own data
 * folders, and finds and closes the message boxes that the child shows.
 */
#include "tests/process/Deployment.h"

#include <cstdlib>

Deployment::Deployment() {
    const wchar_t* dist = _wgetenv(L"TELVARION_DIST");
    // Ok stays false when TELVARION_DIST is unset or the copy fails; the data folders are made
    // either way.
    m_ok = dist && CopyTree(dist, App());
    CreateDirectoryW(AppData().c_str(), nullptr);
    CreateDirectoryW(LocalAppData().c_str(), nullptr);
}

std::unique_ptr<Debuggee> Deployment::Start(const std::wstring& arguments,
                                            std::map<std::wstring, std::wstring> environment) const {
    // try_emplace keeps any APPDATA or LOCALAPPDATA that the caller gave.
    environment.try_emplace(L"APPDATA", AppData());
    environment.try_emplace(L"LOCALAPPDATA", LocalAppData());
    auto child = std::make_unique<Debuggee>();
    // Quoting the path keeps a folder with spaces in one argument.
    std::wstring line = L"\"" + Exe() + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    if (!child->Start(Exe(), line, App(), environment)) return nullptr;
    return child;
}

namespace {
// Joins the nonempty texts of Static children with line feeds, each cut to 511 characters;
// returning TRUE visits every child.
BOOL CALLBACK CollectChildText(HWND child, LPARAM lp) {
    wchar_t text[512] = L"";
    GetWindowTextW(child, text, 512);
    wchar_t cls[64] = L"";
    GetClassNameW(child, cls, 64);
    if (!_wcsicmp(cls, L"Static") && *text) {
        auto* out = reinterpret_cast<std::wstring*>(lp);
        if (!out->empty()) *out += L"\n";
        *out += text;
    }
    return TRUE;
}
}  // namespace

MessageBoxWindow WaitForMessageBox(DWORD processId, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        for (HWND hwnd : WindowsOfProcess(processId, L"#32770")) {
            if (GetDlgItem(hwnd, 1059) || !IsWindowVisible(hwnd)) continue;  // the panel, or not shown yet
            MessageBoxWindow box;
            box.hwnd = hwnd;
            wchar_t caption[256] = L"";
            GetWindowTextW(hwnd, caption, 256);
            box.caption = caption;
            EnumChildWindows(hwnd, &CollectChildText, reinterpret_cast<LPARAM>(&box.text));
            return box;
        }
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return {};
}

void DismissMessageBox(const MessageBoxWindow& box) {
    if (box.hwnd) PostMessageW(box.hwnd, WM_COMMAND, IDOK, 0);
}
