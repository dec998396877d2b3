// The panel when the world around it misbehaves: a shell that is not there yet at start, a
// device library whose window disappears, and a flood of device reports.
#include <doctest/doctest.h>
#include "config/Configuration.h"
#include "i18n/LanguageSelection.h"
#include "tests/inproc/Footprint.h"
#include "tests/inproc/PanelFixture.h"

#include <string>

namespace {

UINT TaskbarCreated() { return RegisterWindowMessageW(L"TaskbarCreated"); }

// The panel started while the shell refuses every tray icon; `hide` is the per-user
// bHideTelvarionDlg, if any.
bool StartWithoutShell(PanelFixture& f, const wchar_t* hide = nullptr) {
    if (hide) {
        CreateDirectoryW((f.tree.AppData() + L"\\Telvarion").c_str(), nullptr);
        CopyFileW(f.tree.InstallIni().c_str(), f.tree.UserIni().c_str(), FALSE);
        WritePrivateProfileStringW(L"Device", L"bHideTelvarionDlg", hide, f.tree.UserIni().c_str());
    }
    f.seam.trayResult = FALSE;
    const bool started = f.Start();
    f.seam.trayResult = TRUE;
    return started;
}

}  // namespace

TEST_CASE("late shell: without a taskbar the panel stays up and nothing after the icon runs") {
    PanelFixture f;
    REQUIRE(StartWithoutShell(f));
    CHECK(f.panel->WaitingForShell());
    CHECK_MESSAGE(IsWindowVisible(f.Hwnd()), "the panel was expected to stay visible");
    CHECK(f.seam.CountTray(NIM_ADD) == 1);
    CHECK_FALSE(f.panel->TrayIcon().Shown());
    CHECK_MESSAGE(f.Journal().find(L"sim: InstallTelvarion") == std::wstring::npos, "the library was started");
    CHECK(g_szLanguagePath[0] == L'\0');
    CHECK_MESSAGE(KillTimer(f.Hwnd(), kTimerHideAtStart) == FALSE, "no hide timer was expected");
}

TEST_CASE("late shell: \"TaskbarCreated\" adds the icon and runs the rest of the start in its order") {
    PanelFixture f;
    REQUIRE(StartWithoutShell(f));
    f.seam.Clear();
    f.ClearJournal();

    SendMessageW(f.Hwnd(), TaskbarCreated(), 0, 0);

    CHECK_FALSE(f.panel->WaitingForShell());
    CHECK(f.panel->TrayIcon().Shown());
    REQUIRE(!f.seam.tray.empty());
    CHECK(f.seam.tray.front().message == NIM_ADD);
    CHECK(f.seam.CountTray(NIM_ADD) == 1);
    CHECK(g_szLanguagePath[0] != L'\0');
    // The library is started, then told the language file.
    const std::wstring journal = f.Journal();
    const size_t install = journal.find(L"sim: InstallTelvarion");
    const size_t language = journal.find(L"sim: language");
    CHECK(install != std::wstring::npos);
    CHECK(language != std::wstring::npos);
    CHECK(install < language);
    // Sliders set up, the status shown, the hide timer running.
    const HWND speaker = GetDlgItem(f.Hwnd(), IDC_SLIDER_SPEAKER);
    CHECK(SendMessageW(speaker, TBM_GETRANGEMAX, 0, 0) == 100);
    CHECK(SendMessageW(speaker, TBM_GETPOS, 0, 0) == 50);
    CHECK(f.seam.tray.back().message == NIM_MODIFY);
    CHECK_MESSAGE(KillTimer(f.Hwnd(), kTimerHideAtStart) != FALSE, "the hide timer was expected to run");
}

TEST_CASE("late shell: with bHideTelvarionDlg \"1\" the panel hides as soon as the shell comes") {
    PanelFixture f;
    REQUIRE(StartWithoutShell(f, L"1"));
    CHECK(IsWindowVisible(f.Hwnd()));
    SendMessageW(f.Hwnd(), TaskbarCreated(), 0, 0);
    CHECK_MESSAGE(!IsWindowVisible(f.Hwnd()), "the panel was expected to hide at once");
    // Shown again later on request, it does show: no show request of the user is swallowed.
    f.Command(ID_TRAY_CONFIGURE);
    CHECK(IsWindowVisible(f.Hwnd()));
}

TEST_CASE("late shell: a shell that still refuses keeps the panel waiting for the next announcement") {
    PanelFixture f;
    REQUIRE(StartWithoutShell(f));
    f.seam.trayResult = FALSE;
    SendMessageW(f.Hwnd(), TaskbarCreated(), 0, 0);
    CHECK(f.panel->WaitingForShell());
    CHECK(f.Journal().find(L"sim: InstallTelvarion") == std::wstring::npos);
    f.seam.trayResult = TRUE;
    SendMessageW(f.Hwnd(), TaskbarCreated(), 0, 0);
    CHECK_FALSE(f.panel->WaitingForShell());
    CHECK(f.Journal().find(L"sim: InstallTelvarion") != std::wstring::npos);
    // Once running, a further announcement only adds the icon again.
    f.seam.Clear();
    f.ClearJournal();
    SendMessageW(f.Hwnd(), TaskbarCreated(), 0, 0);
    CHECK(f.seam.CountTray(NIM_ADD) == 1);
    CHECK(f.Journal().find(L"sim: InstallTelvarion") == std::wstring::npos);
}

TEST_CASE("faulty library: the library's window gone leaves the panel working") {
    PanelFixture f;
    REQUIRE(f.Start());
    const HWND library = f.panel->LibraryWindow();
    REQUIRE(IsWindow(library));
    DestroyWindow(library);
    REQUIRE_FALSE(IsWindow(library));

    // Everything the panel sends or posts to the library now has nobody to reach.
    f.Command(ID_TRAY_ADVANCED);
    f.Command(2);  // a language from the menu
    PostMessageW(f.Hwnd(), WM_DEVLIB_SKYPE_ONLINE, 0, 0);
    PostMessageW(f.Hwnd(), WM_DEVLIB_DEVICE_ARRIVED, 0x0120, 0);
    PumpFor(0);
    CHECK(IsWindow(f.Hwnd()));
    CHECK(f.panel->SkypeOnline());
    CHECK(f.panel->DevicePresent());
    f.Command(ID_TRAY_EXIT);
    CHECK(TakeQuitMessage());
}

TEST_CASE("burst soak: 20,000 reports in a burst end in the status of the last ones" *
          doctest::skip(!SoakRequested())) {
    PanelFixture f;
    REQUIRE(f.Start());
    KillTimer(f.Hwnd(), kTimerHideAtStart);
    const UINT reports[] = {WM_DEVLIB_SKYPE_ONLINE, WM_DEVLIB_DEVICE_ARRIVED, WM_DEVLIB_OFFHOOK,
                            WM_DEVLIB_ONHOOK,       WM_DEVLIB_DEVICE_REMOVED, WM_DEVLIB_SKYPE_OFFLINE};
    // Posted in blocks that fit any message queue (Windows holds 10,000 a thread).
    int posted = 0;
    for (int i = 0; i < 20000; ++i) {
        const UINT message = reports[i % 6];
        if (PostMessageW(f.Hwnd(), message, message == WM_DEVLIB_DEVICE_ARRIVED ? 0x0120 : 0, 0)) ++posted;
        if (i % 5000 == 4999) PumpFor(0);
    }
    // 20,000 = 3,333 rounds of six and two more: Skype online, adapter present, on hook.
    CHECK(posted == 20000);
    PumpFor(0);
    CHECK(IsWindow(f.Hwnd()));
    CHECK(f.panel->SkypeOnline());
    CHECK(f.panel->DevicePresent());
    CHECK_FALSE(f.panel->OffHook());
    REQUIRE(!f.seam.tray.empty());
    CHECK(f.seam.tray.back().message == NIM_MODIFY);
    KillTimer(f.Hwnd(), kTimerApplyVolumes);
}
