// The panel as the program paints it under the standard colours and under a high-contrast
// theme, for the demo's screenshots: telvarion_theme_shot OUT_DIR (TELVARION_DIST set, as for
// the in-process tests, whose fixture it uses to run the program's panel with the simulator).
// Wine cannot switch to a high-contrast theme, so the session's colours are set to a
// high-contrast scheme for the picture and given back after it, and the theme query answers
// "on" through the platform seam, as the in-process tests do.
#include "tests/inproc/PanelFixture.h"
#include "tools/demo/ScreenArea.h"

#include <cstdio>
#include <string>

namespace {

// Saves the screen under the window.
bool SaveWindow(HWND hwnd, const std::wstring& path) {
    RECT r = {};
    GetWindowRect(hwnd, &r);
    if (!SaveScreenArea(&r, path.c_str())) return false;
    std::wprintf(L"screenshot %ls\n", path.c_str());
    return true;
}

// A high-contrast scheme: white text on black, as the system's own black high-contrast theme.
const int kElements[] = {COLOR_BTNFACE,    COLOR_3DLIGHT,       COLOR_3DHILIGHT, COLOR_3DSHADOW,
                         COLOR_3DDKSHADOW, COLOR_BTNTEXT,       COLOR_WINDOW,    COLOR_WINDOWTEXT,
                         COLOR_HIGHLIGHT,  COLOR_HIGHLIGHTTEXT, COLOR_GRAYTEXT,  COLOR_WINDOWFRAME};
const COLORREF kHighContrast[] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
                                  RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0),       RGB(255, 255, 255),
                                  RGB(26, 235, 255),  RGB(0, 0, 0),       RGB(63, 242, 63),   RGB(255, 255, 255)};
constexpr int kCount = sizeof kElements / sizeof kElements[0];

void Show(PanelFixture& f) {
    RedrawWindow(f.Hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    PumpFor(300);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fwprintf(stderr, L"usage: telvarion_theme_shot OUT_DIR\n");
        return 2;
    }
    const std::wstring out = argv[1];
    PanelFixture f;
    if (!f.StartShown() || !f.Arrive(L"arrive; volumes 70 35")) return 1;
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerPollVolumes, 0);
    SetWindowPos(f.Hwnd(), HWND_TOP, 40, 40, 0, 0, SWP_NOSIZE);
    Show(f);
    bool ok = SaveWindow(f.Hwnd(), out + L"\\theme-standard.bmp");

    COLORREF saved[kCount];
    for (int i = 0; i < kCount; ++i) saved[i] = GetSysColor(kElements[i]);
    SetSysColors(kCount, kElements, kHighContrast);
    f.seam.highContrast = true;
    SendMessageW(f.Hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    Show(f);
    ok = SaveWindow(f.Hwnd(), out + L"\\theme-high-contrast.bmp") && ok;

    SetSysColors(kCount, kElements, saved);
    f.seam.highContrast = false;
    SendMessageW(f.Hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    f.Command(ID_TRAY_EXIT);
    return ok ? 0 : 1;
}
