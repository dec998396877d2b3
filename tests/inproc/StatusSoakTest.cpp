// Status changes must leave the process's handle tables where they found them. The quick test
// follows the status pictures' handles; the soak runs past the size of Wine's handle tables
// (about 65,000 objects each; its GetGuiResources answers 0), so that even one object lost
// per change uses a table up and new icons no longer load. A lost icon (three objects under
// Wine) shows after about 22,000 changes. The soak takes about a minute under Wine, so it
// runs only with TELVARION_SOAK=1.
#include <doctest/doctest.h>
#include "tests/inproc/PanelFixture.h"
#include "tests/inproc/Footprint.h"
#include "tests/support/Ui.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kChanges = 70000;

}  // namespace

TEST_CASE("status: a status picture is released once it is replaced, and with the tray icon") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    f.seam.Clear();
    SendMessageW(f.Hwnd(), WM_DEVLIB_SKYPE_ONLINE, 0, 0);
    const HICON first = f.seam.LastIcon();
    REQUIRE(first);
    CHECK(IconAlive(first));

    SendMessageW(f.Hwnd(), WM_DEVLIB_OFFHOOK, 0, 0);
    const HICON second = f.seam.LastIcon();
    REQUIRE(second);
    CHECK(second != first);
    CHECK_FALSE(IconAlive(first));
    CHECK(IconAlive(second));

    f.Command(ID_TRAY_EXIT);
    CHECK(f.seam.CountTray(NIM_DELETE) == 1);
    CHECK_FALSE(IconAlive(second));
}

TEST_CASE("status soak: tens of thousands of status changes lose no object" * doctest::skip(!SoakRequested())) {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    const HWND panel = f.Hwnd();
    // The four reports that change the picture, in an order that changes it every time.
    const UINT reports[] = {WM_DEVLIB_SKYPE_ONLINE, WM_DEVLIB_OFFHOOK, WM_DEVLIB_SKYPE_OFFLINE, WM_DEVLIB_ONHOOK};

    // Settle the platform's caches first, then take the counts the run must keep.
    for (int i = 0; i < 50; ++i) SendMessageW(panel, reports[i % 4], 0, 0);
    int nullIcons = 0, changes = 0, firstNull = -1;
    f.seam.Clear();
    f.ClearJournal();
    TakeFootprint();
    const Footprint before = TakeFootprint();
    for (int i = 0; i < kChanges; ++i) {
        SendMessageW(panel, reports[i % 4], 0, 0);
        // Count and forget what the shell was told, so the recorder stays small.
        if (f.seam.tray.size() >= 1000 || i == kChanges - 1) {
            for (const TrayCall& call : f.seam.tray)
                if (call.message == NIM_MODIFY && (call.uFlags & NIF_ICON)) {
                    ++changes;
                    if (!call.hIcon && !nullIcons++) firstNull = changes;
                }
            f.seam.Clear();
        }
    }
    f.ClearJournal();
    const Footprint after = TakeFootprint();
    const std::string shown = Describe(before, after);
    MESSAGE(shown);

    CHECK(changes == kChanges);
    CAPTURE(firstNull);
    CHECK(nullIcons == 0);
    // The tables still have room for new objects of both kinds.
    const std::wstring file = f.tree.Dir() + L"\\Resource\\SKYPEOK_IDLE.ico";
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    CHECK(icon != nullptr);
    if (icon) DestroyIcon(icon);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    CHECK(GetObjectType(brush) == static_cast<DWORD>(OBJ_BRUSH));
    if (brush) DeleteObject(brush);
    CHECK_MESSAGE(GdiFlat(before, after), "GDI objects kept: " << shown);
    CHECK_MESSAGE(KernelHandlesFlat(before, after), "kernel handles kept: " << shown);
    CHECK_MESSAGE(after.threadWindows == before.threadWindows, "windows kept: " << shown);
    CHECK_MESSAGE(MemoryFlat(before, after), "committed memory grew by 1 MB or more: " << shown);
    f.Command(ID_TRAY_EXIT);
}
