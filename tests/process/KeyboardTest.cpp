// The real program used from the keyboard: shown by the tray menu's Show panel, the speaker
// slider has the keyboard, and a key on it changes the adapter's volume once and saves it. And
// brought in front of another program's window by a double click on its tray icon.
#include <doctest/doctest.h>
#include "tests/process/Deployment.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Text.h"

#include <commctrl.h>

#include <string>

namespace {
const DWORD kTimeout = 20000;

size_t CountLines(const Debuggee& child, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : child.Lines()) count += line.find(text) != std::string::npos;
    return count;
}
}  // namespace

TEST_CASE("keyboard: Show panel gives the speaker slider the keyboard, and a key there sets the volume once" *
          doctest::test_suite("foreground")) {
    Deployment tree;
    REQUIRE(tree.Ok());
    auto child = tree.Start(L"", {{L"TELVARION_SIM_SCRIPT", L"arrive; volumes 40 40"}});
    REQUIRE(child);
    const HWND panel = FindPanel(child->ProcessId(), kTimeout);
    REQUIRE_MESSAGE(panel, child->Transcript());
    // Two seconds after the arrival the saved volumes go to the adapter and the poll begins.
    const int polled = child->WaitForLine(Narrow(DebuggerLineStart(debugger_line::kVolumesPolled)), kTimeout);
    REQUIRE_MESSAGE(polled >= 0, child->Transcript());
    const HWND speaker = GetDlgItem(panel, 1059);
    const int before = static_cast<int>(SendMessageW(speaker, TBM_GETPOS, 0, 0));
    REQUIRE(before < 100);

    PostMessageW(panel, 2028 /* WM_TRAYICON_COMMAND */, 9510 /* TRAYCMD_MENU */, 32774 /* Show panel */);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    const DWORD thread = GetWindowThreadProcessId(panel, nullptr);
    const DWORD start = GetTickCount();
    while ((!GetGUIThreadInfo(thread, &gui) || gui.hwndFocus != speaker) && GetTickCount() - start < kTimeout)
        Sleep(50);
    CHECK_MESSAGE(IsWindowVisible(panel), "Show panel shows the panel");
    REQUIRE_MESSAGE(gui.hwndFocus == speaker, "the speaker slider has the keyboard");
    CHECK(gui.hwndActive == panel);

    const size_t sentBefore = CountLines(*child, "sim: SetVolumes");
    PostMessageW(speaker, WM_KEYDOWN, VK_RIGHT, 1);
    PostMessageW(speaker, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
    const std::string sent = "sim: SetVolumes " + std::to_string(before + 1) + " -1";
    const int at = child->WaitForLine(sent, kTimeout);
    REQUIRE_MESSAGE(at >= 0, child->Transcript());
    // A poll or two later the adapter still has the new volume, and nothing was sent again.
    const std::string got = "sim: GetVolumes " + std::to_string(before + 1) + " ";
    REQUIRE_MESSAGE(child->WaitForLine(got, kTimeout, static_cast<size_t>(at)) >= 0, child->Transcript());
    REQUIRE_MESSAGE(
        child->WaitForLine(got, kTimeout, static_cast<size_t>(child->IndexOf(got, static_cast<size_t>(at))) + 1) >= 0,
        child->Transcript());
    CHECK_MESSAGE(CountLines(*child, "sim: SetVolumes") == sentBefore + 1, child->Transcript());
    CHECK(SendMessageW(speaker, TBM_GETPOS, 0, 0) == before + 1);
    wchar_t saved[16] = L"";
    GetPrivateProfileStringW(L"Device", L"iSpkVolume", L"", saved, 16, tree.UserIni().c_str());
    CHECK(std::wstring(saved) == std::to_wstring(before + 1));

    PostMessageW(panel, WM_QUIT, 0, 0);
    CHECK(child->WaitForExit(kTimeout));
}

TEST_CASE("front: a double click on the tray icon brings the hidden panel in front of another program's window" *
          doctest::test_suite("foreground")) {
    Deployment tree;
    REQUIRE(tree.Ok());
    auto child = tree.Start();
    REQUIRE(child);
    const HWND panel = FindPanel(child->ProcessId(), kTimeout);
    REQUIRE_MESSAGE(panel, child->Transcript());
    const DWORD start = GetTickCount();
    while (IsWindowVisible(panel) && GetTickCount() - start < kTimeout) Sleep(50);
    REQUIRE_MESSAGE(!IsWindowVisible(panel), "the panel hides itself after the start");

    // Another program's window in front: this process's.
    const HWND other = CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                                       100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    REQUIRE(other);
    SetForegroundWindow(other);
    REQUIRE(GetForegroundWindow() == other);

    // What the shell sends the icon's owner for a double click.
    PostMessageW(panel, 2027 /* WM_TRAYICON_NOTIFY */, 153 /* IDR_TRAYMENU */, WM_LBUTTONDBLCLK);
    const DWORD clicked = GetTickCount();
    while (GetForegroundWindow() != panel && GetTickCount() - clicked < kTimeout) Sleep(50);
    CHECK(IsWindowVisible(panel));
    CHECK_MESSAGE(GetForegroundWindow() == panel, "the panel is in front");
    DestroyWindow(other);

    PostMessageW(panel, WM_QUIT, 0, 0);
    CHECK(child->WaitForExit(kTimeout));
}
