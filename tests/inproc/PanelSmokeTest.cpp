// The panel comes up as the program runs it and reaches the simulated library.
#include <doctest/doctest.h>
#include "tests/inproc/PanelFixture.h"
#include "tests/support/Text.h"

// Each SUBCASE reruns the case from the top, so every subcase gets its own freshly started fixture
// and panel.
TEST_CASE("panel: initialisation") {
    PanelFixture f;
    REQUIRE(f.Start());

    SUBCASE("installs the library and tells it the language file") {
        CHECK(f.panel->LibraryWindow());
        CHECK(Contains(f.Journal(), L"sim: InstallTelvarion"));
        CHECK(Contains(f.Journal(), L"sim: language "));
    }
    SUBCASE("creates the tray icon once") {
        CHECK(f.panel->TrayIcon().Shown());
        CHECK(f.seam.CountTray(NIM_ADD) == 1);
    }
    SUBCASE("leaves the panel to hear the library's reports") {
        // The check pumps messages until both flags are set, and gives up after 3000 ms.
        f.Sim(L"online; arrive 0x0123");
        CHECK(PumpUntil([&] { return f.panel->DevicePresent() && f.panel->SkypeOnline(); }, 3000));
    }
    SUBCASE("leaves Exit to end the program and remove the icon") {
        REQUIRE(f.seam.CountTray(NIM_ADD) == 1);
        f.Command(ID_TRAY_EXIT);
        CHECK(TakeQuitMessage());
        CHECK_FALSE(IsWindow(f.Hwnd()));
        CHECK(f.seam.CountTray(NIM_DELETE) == 1);
    }
    // Subcases that did not choose Exit leave the window alive, so Exit is sent here before the
    // fixture goes out of scope.
    if (IsWindow(f.Hwnd())) f.Command(ID_TRAY_EXIT);
}
