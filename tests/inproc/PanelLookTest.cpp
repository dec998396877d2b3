// The panel's look and mouse behaviour: its shape and size, the picture on its face, the
// sliders' colours, dragging by the face, the hot spots that hide it, the cursor over them,
// staying hidden at start, and Enter and Escape doing nothing.
#include <doctest/doctest.h>
#include "tests/inproc/PanelFixture.h"
#include "tests/support/TempDir.h"
#include "ui/FileBitmap.h"
#include "ui/PanelLook.h"

#include <string>
#include <utility>
#include <vector>

namespace {
// Every colour the tests expect to be painted differs from this marker, so a pixel that still
// holds it shows that nothing was painted there.
const COLORREF kMarker = RGB(1, 2, 3);  // what a canvas holds before anything paints on it

// A memory device context with a bitmap of its own, filled with kMarker.
class Canvas {
public:
    // The bitmap is made compatible with the screen and not with the new memory DC, because a
    // fresh memory DC holds a 1x1 monochrome bitmap and a bitmap made to match it would keep no
    // colours.
    Canvas(int width, int height) : m_dc(CreateCompatibleDC(nullptr)) {
        HDC screen = GetDC(nullptr);
        m_bitmap.Reset(CreateCompatibleBitmap(screen, width, height));
        ReleaseDC(nullptr, screen);
        // The original bitmap is saved so the destructor can select it back in first. After that,
        // the members are destroyed in reverse order, so m_bitmap is deleted while it is no longer
        // selected, and m_dc after it.
        m_previous = SelectObject(m_dc.Get(), m_bitmap.Get());
        Fill(kMarker);
    }
    ~Canvas() { SelectObject(m_dc.Get(), m_previous); }
    HDC Dc() const { return m_dc.Get(); }
    // Fill reads the bitmap's own size, so it covers the whole canvas whatever size it was created
    // with.
    void Fill(COLORREF colour) {
        UniqueBrush brush(CreateSolidBrush(colour));
        BITMAP info = {};
        GetObjectW(m_bitmap.Get(), sizeof info, &info);
        const RECT all = {0, 0, info.bmWidth, info.bmHeight};
        FillRect(m_dc.Get(), &all, brush.Get());
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc.Get(), x, y); }

private:
    UniqueMemoryDC m_dc;
    UniqueBitmap m_bitmap;
    HGDIOBJ m_previous = nullptr;
};

// A 24-bit bitmap file, `width` x `height`, whose top row is `top` and every other row `rest`.
std::string BitmapFile(int width, int height, COLORREF top, COLORREF rest) {
    // Each row is rounded up to a multiple of 4 bytes. Width 40 gives 120 bytes, width 10 gives 30
    // rounded to 32, and width 3 gives 9 rounded to 12.
    const int stride = (width * 3 + 3) & ~3;
    const DWORD pixels = static_cast<DWORD>(stride * height);
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + pixels;
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up: the last row in the file is the top one
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    std::string data(reinterpret_cast<const char*>(&file), sizeof file);
    data.append(reinterpret_cast<const char*>(&info), sizeof info);
    for (int row = 0; row < height; ++row) {
        // Row 0 in the file is the bottom row of the picture, so only the last row written gets
        // `top`.
        const COLORREF c = row == height - 1 ? top : rest;
        // The padding bytes past width*3 stay zero.
        std::string line(stride, '\0');
        for (int x = 0; x < width; ++x) {
            // Each pixel is stored blue, green, red, which is the reverse of the COLORREF order,
            // so the channels are taken out one at a time.
            line[x * 3 + 0] = static_cast<char>(GetBValue(c));
            line[x * 3 + 1] = static_cast<char>(GetGValue(c));
            line[x * 3 + 2] = static_cast<char>(GetRValue(c));
        }
        data += line;
    }
    return data;
}

// This is the face picture the panel reads at each erase. WritePicture replaces it on disk.
std::wstring Picture(const PanelFixture& f) { return f.tree.Dir() + L"\\Resource\\bk.bmp"; }

bool WritePicture(const PanelFixture& f, int width, int height, COLORREF top, COLORREF rest) {
    const std::string data = BitmapFile(width, height, top, rest);
    return WriteBinaryFile(Picture(f), data.data(), data.size());
}

POINT ToScreen(HWND hwnd, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    return p;
}

// The system sends WM_NCHITTEST with screen coordinates, so the client point is converted first.
LRESULT HitTest(HWND hwnd, int x, int y) {
    const POINT s = ToScreen(hwnd, x, y);
    return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y));
}

// GetWindowRect gives screen coordinates; mapping both corners into the parent gives the child's
// position in the panel's client area.
RECT ChildRect(HWND parent, int id) {
    RECT r = {};
    GetWindowRect(GetDlgItem(parent, id), &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A null value leaves the key out of the file, so the "missing" case is kept apart from an empty
// value.
std::string UserIniWithHide(const char* value) {
    std::string text = "[SoftInfo]\r\nVersion=3.0.1\r\n[Device]\r\n";
    if (value) text += std::string("bHideTelvarionDlg=") + value + "\r\n";
    return text;
}
}  // namespace

TEST_CASE("panel look: the panel's shape and parts") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();

    // These are the window's outer size from GetWindowRect, which includes any frame.
    SUBCASE("it is 300 by 305") {
        RECT window = {};
        GetWindowRect(hwnd, &window);
        CHECK(window.right - window.left == 300);
        CHECK(window.bottom - window.top == 305);
    }
    SUBCASE("its window region is a rectangle rounded with 50 by 50 ellipses") {
        // The platform's rounded rectangle leaves out the last column and row, as its ellipses do.
        UniqueRegion region(CreateRectRgn(0, 0, 0, 0));
        UniqueRegion expected(CreateRoundRectRgn(0, 0, 300, 305, 50, 50));
        REQUIRE(region);
        CHECK(GetWindowRgn(hwnd, region.Get()) == COMPLEXREGION);
        // Same area (the window system may store it in fewer rectangles, so compare by difference).
        UniqueRegion difference(CreateRectRgn(0, 0, 0, 0));
        // An XOR of two regions with the same area is empty, whatever rectangles each is built
        // from.
        CHECK(CombineRgn(difference.Get(), region.Get(), expected.Get(), RGN_XOR) == NULLREGION);
        // (1,1) and (297,302) fall inside the cut-away corners. (150,0) and (0,150) are the
        // middles of the top and left edges, which the rounding leaves in.
        CHECK_FALSE(PtInRegion(region.Get(), 1, 1));
        CHECK_FALSE(PtInRegion(region.Get(), 297, 302));
        CHECK(PtInRegion(region.Get(), 150, 0));
        CHECK(PtInRegion(region.Get(), 0, 150));
    }
    SUBCASE("the sliders are 80 by 15, side by side at 51,96 and 167,96") {
        // ChildRect gives panel client coordinates, so the positions are checked against the
        // panel's client area, not the screen.
        const RECT speaker = ChildRect(hwnd, IDC_SLIDER_SPEAKER);
        const RECT mic = ChildRect(hwnd, IDC_SLIDER_MIC);
        CHECK(speaker.left == 51);
        CHECK(speaker.top == 96);
        CHECK(speaker.right - speaker.left == 80);
        CHECK(speaker.bottom - speaker.top == 15);
        CHECK(mic.left == 167);
        CHECK(mic.top == 96);
        CHECK(mic.right - mic.left == 80);
        CHECK(mic.bottom - mic.top == 15);
    }
    SUBCASE("the two buttons behind the hot spots are not shown") {
        CHECK_FALSE(IsWindowVisible(GetDlgItem(hwnd, IDC_HIDDEN_BUTTON_RIGHT)));
        CHECK_FALSE(IsWindowVisible(GetDlgItem(hwnd, IDC_HIDDEN_BUTTON_LEFT)));
    }
}

TEST_CASE("panel look: a plain left click on a hot spot hides the panel; elsewhere the face drags it") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();

    struct Case {
        int x, y;
        WPARAM keys;
        bool hides;
    };
    // The hot spots are 262..278 x 25..39 and 242..258 x 25..39, both ends included.
    const Case cases[] = {
        {262, 25, MK_LBUTTON, true},
        {278, 39, MK_LBUTTON, true},
        {242, 25, MK_LBUTTON, true},
        {258, 39, MK_LBUTTON, true},
        {279, 40, MK_LBUTTON, false},
        {279, 30, MK_LBUTTON, false},
        {262, 24, MK_LBUTTON, false},
        {260, 30, MK_LBUTTON, false},  // between the two
        {241, 30, MK_LBUTTON, false},
        // One pixel outside each side of each spot, across from its middle.
        {261, 30, MK_LBUTTON, false},
        {270, 40, MK_LBUTTON, false},
        {270, 24, MK_LBUTTON, false},
        {250, 24, MK_LBUTTON, false},
        {250, 40, MK_LBUTTON, false},
        {259, 30, MK_LBUTTON, false},
        {262, 25, MK_LBUTTON | MK_SHIFT, false},
        {262, 25, MK_LBUTTON | MK_CONTROL, false},
        {242, 25, MK_LBUTTON | MK_RBUTTON, false},
    };
    // Each case shows the panel again first, because the case before it may have hidden it.
    for (const Case& c : cases) {
        CAPTURE(c.x);
        CAPTURE(c.y);
        CAPTURE(c.keys);
        ShowWindow(hwnd, SW_SHOW);
        REQUIRE(IsWindowVisible(hwnd));
        // The press reaches the panel as a client click only on the hot spots; anywhere else
        // the hit test makes it a caption press, which drags.
        if (c.keys == MK_LBUTTON) CHECK(HitTest(hwnd, c.x, c.y) == (c.hides ? HTCLIENT : HTCAPTION));
        // The press is sent straight as a client message, which skips the hit test, so only the
        // point and the key flags decide the result.
        SendMessageW(hwnd, WM_LBUTTONDOWN, c.keys, MAKELPARAM(c.x, c.y));
        CHECK((IsWindowVisible(hwnd) == FALSE) == c.hides);
        CHECK(IsWindow(hwnd));
    }
}

TEST_CASE("panel look: the hand cursor shows over the hot spots and the arrow one pixel outside") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();
    // The cursor must be able to reach the hot spots: put the panel on the screen's top-left.
    SetWindowPos(hwnd, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // The hand and the arrow must be different cursors, or the check below could not tell the
    // cases apart.
    REQUIRE(hand != arrow);

    struct Case {
        int x, y;
        bool hand;
    };
    const Case cases[] = {
        {262, 25, true},  {278, 39, true},  {242, 25, true},  {258, 39, true},
        {279, 39, false}, {262, 24, false}, {259, 30, false}, {242, 40, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.x);
        CAPTURE(c.y);
        const POINT s = ToScreen(hwnd, c.x, c.y);
        // The system may clamp the cursor, so its position is read back to be sure it reached the
        // intended point.
        REQUIRE(SetCursorPos(s.x, s.y));
        POINT now = {};
        GetCursorPos(&now);
        REQUIRE(now.x == s.x);
        REQUIRE(now.y == s.y);
        // The cursor is cleared, so whatever cursor shows afterwards is one the WM_SETCURSOR
        // handling set.
        SetCursor(nullptr);
        const LRESULT hit = HitTest(hwnd, c.x, c.y);
        // The hit-test code goes in the low word and the mouse message in the high word, the same
        // layout the system uses.
        const LRESULT handled =
            SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(hit, WM_MOUSEMOVE));
        CHECK(GetCursor() == (c.hand ? hand : arrow));
        // Only the hand cases must report the message as handled; for the arrow the panel may
        // leave the work to default processing.
        if (c.hand) CHECK(handled == TRUE);
    }
}

TEST_CASE("panel look: the sliders' backgrounds are the speaker and microphone colours") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();
    Canvas canvas(80, 15);

    struct Case {
        int id;
        COLORREF colour;
    };
    for (const Case& c : {Case{IDC_SLIDER_SPEAKER, RGB(163, 233, 34)}, Case{IDC_SLIDER_MIC, RGB(230, 248, 34)}}) {
        CAPTURE(c.id);
        const HWND slider = GetDlgItem(hwnd, c.id);
        // The brush the panel returns for the slider is read back with GetObjectW, which checks
        // both its style and its colour.
        const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
            hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.Dc()), reinterpret_cast<LPARAM>(slider)));
        LOGBRUSH info = {};
        REQUIRE(GetObjectW(brush, sizeof info, &info) == sizeof info);
        CHECK(info.lbStyle == BS_SOLID);
        CHECK(info.lbColor == c.colour);

        // And the trackbar really paints with it.
        canvas.Fill(kMarker);
        // The slider paints its client area into the 80 by 15 canvas, the slider's own size, so
        // (0,0) shows the background the trackbar actually used.
        SendMessageW(slider, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
        CHECK(canvas.Pixel(0, 0) == c.colour);
    }
}

TEST_CASE("panel look: with a high-contrast theme the sliders stand on the theme's colour, switched while it runs") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();
    Canvas canvas(80, 15);
    struct Case {
        const char* theme;
        bool highContrast;
        COLORREF speaker, mic;
    };
    // Under high contrast, both sliders are expected to use the system's button-face colour
    // instead of their own colours.
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const Case cases[] = {
        {"high contrast switched on", true, face, face},
        {"switched off again", false, RGB(163, 233, 34), RGB(230, 248, 34)},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.theme));
        // This sets the high-contrast state the panel reads through the seam before the change
        // notices are sent.
        f.seam.highContrast = c.highContrast;
        // What the system tells every top-level window when the theme changes.
        SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        SendMessageW(hwnd, WM_SYSCOLORCHANGE, 0, 0);
        for (const auto& [id, colour] : {std::pair{IDC_SLIDER_SPEAKER, c.speaker}, std::pair{IDC_SLIDER_MIC, c.mic}}) {
            CAPTURE(id);
            const HWND slider = GetDlgItem(hwnd, id);
            // The slider must already be invalidated after the notices, before anything paints it.
            CHECK_MESSAGE(GetUpdateRect(slider, nullptr, FALSE), "the slider is repainted with its new background");
            canvas.Fill(kMarker);
            SendMessageW(slider, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT);
            CHECK(canvas.Pixel(0, 0) == colour);
        }
        // UpdateWindow validates the panel, so the next round and the final check see only what
        // the next change invalidates.
        UpdateWindow(hwnd);
    }
    // A setting that is not the theme repaints nothing.
    SendMessageW(hwnd, WM_SETTINGCHANGE, SPI_SETMOUSESPEED, 0);
    // This relies on the UpdateWindow at the end of the last round having cleared the sliders'
    // update regions.
    CHECK_FALSE(GetUpdateRect(GetDlgItem(hwnd, IDC_SLIDER_SPEAKER), nullptr, FALSE));
}

TEST_CASE("panel look: a panel created under a high-contrast theme starts in its colours") {
    PanelFixture f;
    // The theme is set before the panel is created, so the colours come from the start-up path and
    // not from a change notice.
    f.seam.highContrast = true;
    REQUIRE(f.StartShown());
    Canvas canvas(80, 15);
    SendMessageW(GetDlgItem(f.Hwnd(), IDC_SLIDER_MIC), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()),
                 PRF_CLIENT);
    CHECK(canvas.Pixel(0, 0) == GetSysColor(COLOR_BTNFACE));
}

TEST_CASE("panel look: any other control gets the dialog's usual background") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();
    Canvas canvas(80, 15);
    const auto other =
        reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(canvas.Dc()),
                                              reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDC_HIDDEN_BUTTON_LEFT))));
    LOGBRUSH info = {};
    REQUIRE(GetObjectW(other, sizeof info, &info) == sizeof info);
    // A control that is not one of the sliders gets a brush whose colour is the system 3D face
    // colour.
    CHECK(info.lbColor == GetSysColor(COLOR_3DFACE));
}

TEST_CASE("panel look: the sliders leave their background unerased") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    Canvas canvas(80, 15);
    for (int id : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) {
        CAPTURE(id);
        canvas.Fill(kMarker);
        // The slider reports the erase as done (TRUE) but paints nothing, so both opposite corners
        // keep the marker.
        CHECK(SendMessageW(GetDlgItem(f.Hwnd(), id), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0) == TRUE);
        CHECK(canvas.Pixel(0, 0) == kMarker);
        CHECK(canvas.Pixel(79, 14) == kMarker);
    }
}

TEST_CASE("panel look: the face is bk.bmp at its own size over the default background") {
    PanelFixture f;
    const COLORREF top = RGB(200, 10, 20), rest = RGB(10, 120, 240);
    // The picture must be on disk before Start, because the panel reads it from there.
    REQUIRE(WritePicture(f, 40, 20, top, rest));
    REQUIRE(f.StartShown());
    Canvas canvas(300, 305);
    // Each call refills the canvas with the marker first, so a pixel that still holds the marker
    // afterwards was never painted.
    const auto erase = [&] {
        canvas.Fill(kMarker);
        return SendMessageW(f.Hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
    };

    CHECK(erase() != 0);
    // The top row holds `top` and row 1 holds `rest`. This shows the bottom-up file was drawn the
    // right way up.
    CHECK(canvas.Pixel(0, 0) == top);
    CHECK(canvas.Pixel(39, 0) == top);
    CHECK(canvas.Pixel(0, 1) == rest);
    CHECK(canvas.Pixel(39, 19) == rest);
    // Not stretched: beyond the picture the default erase shows.
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    CHECK(canvas.Pixel(40, 0) == face);
    CHECK(canvas.Pixel(0, 20) == face);
    CHECK(canvas.Pixel(299, 304) == face);

    SUBCASE("the picture is read at every erase") {
        // Here the colours are swapped in a 10 by 10 picture: row 0 is `rest`, the other rows are
        // `top`, and (20,15) lies outside the picture, so it shows the face colour.
        REQUIRE(WritePicture(f, 10, 10, rest, top));
        CHECK(erase() != 0);
        CHECK(canvas.Pixel(0, 0) == rest);
        CHECK(canvas.Pixel(0, 5) == top);
        CHECK(canvas.Pixel(20, 15) == face);
    }
    SUBCASE("without the picture only the default background remains") {
        REQUIRE(DeleteFileW(Picture(f).c_str()));
        CHECK(erase() != 0);
        CHECK(canvas.Pixel(0, 0) == face);
        CHECK(canvas.Pixel(150, 150) == face);
        CHECK(IsWindow(f.Hwnd()));
    }
    SUBCASE("a picture that is not a bitmap is ignored") {
        // The panel gets a file that exists but does not parse as a bitmap. The erase still
        // succeeds and shows only the default face.
        REQUIRE(WriteTextFile(Picture(f), "not a bitmap"));
        CHECK(erase() != 0);
        CHECK(canvas.Pixel(0, 0) == face);
    }
}

TEST_CASE("panel look: erasing the face again and again does not use up GDI objects") {
    // Each erase creates a bitmap and a memory context. Counting objects is not possible under
    // Wine (GetGuiResources answers 0), so the test fills the process's GDI table until only
    // a few thousand entries are free and then erases more times than that: one object kept
    // per erase would fill the table, and the last erases would paint nothing.
    PanelFixture f;
    REQUIRE(f.StartShown());
    Canvas canvas(300, 305);
    const RECT all = {0, 0, 300, 305};
    UniqueBrush marker(CreateSolidBrush(kMarker));
    COLORREF expected = CLR_INVALID;
    {
        // The expected colour is read from the same file through CFileBitmap, so the test does not
        // depend on what the sample picture holds. The block releases these objects before the
        // table is filled.
        CFileBitmap picture;
        REQUIRE(picture.Load(Picture(f).c_str(), false));
        UniqueMemoryDC source(CreateCompatibleDC(nullptr));
        SelectedObject selected(source.Get(), picture.Get());
        expected = GetPixel(source.Get(), 0, 0);
    }
    // If the picture's corner matched the marker, a failed erase would look the same as a
    // successful one.
    REQUIRE(expected != kMarker);

    constexpr size_t kFree = 2000;
    constexpr int kCycles = 3000;
    std::vector<UniqueBrush> filler;
    filler.reserve(70000);
    // Brushes are created until creation fails, or until the 70000 cap is reached; with the cap,
    // more than kFree entries stay free.
    for (;;) {
        HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
        if (!brush) break;
        filler.emplace_back(brush);
        if (filler.size() >= 70000) break;  // a table larger than expected: stop filling
    }
    REQUIRE(filler.size() > kFree);
    // Shrinking destroys the last kFree brushes. For example, 65000 created brushes become 63000
    // kept, with 2000 entries free.
    filler.resize(filler.size() - kFree);

    int painted = 0;
    // 3000 erases is more than the 2000 free entries, so keeping one object per erase would run
    // out before the loop ends.
    for (int i = 0; i < kCycles; ++i) {
        FillRect(canvas.Dc(), &all, marker.Get());
        SendMessageW(f.Hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.Dc()), 0);
        painted += canvas.Pixel(0, 0) == expected;
    }
    std::vector<UniqueBrush> more;
    // Half the free entries, 1000 brushes, are asked for again. A non-null last brush shows that
    // at least that many entries were still free after the erases.
    for (size_t i = 0; i < kFree / 2; ++i) more.emplace_back(CreateSolidBrush(RGB(8, 8, 8)));
    const bool roomLeft = more.back().Get() != nullptr;
    more.clear();
    // The count is kept for the message before the filler is cleared.
    const size_t filled = filler.size();
    filler.clear();

    MESSAGE(kCycles << " erases with " << kFree << " free GDI entries (" << filled << " filled)");
    CHECK_MESSAGE(painted == kCycles, "every erase paints the picture");
    CHECK_MESSAGE(roomLeft, "the erases leave the free GDI entries free");
}

TEST_CASE("panel look: bHideTelvarionDlg \"1\" keeps the panel hidden at start, anything else leaves it to the timer") {
    struct Case {
        const char* value;
        bool hidden;
    };
    // Only the exact text "1" hides the panel. "1x" does not, so the value is not read as a
    // leading number.
    const Case cases[] = {{"1", true}, {"0", false}, {"", false}, {"1x", false}, {nullptr, false}};
    for (const Case& c : cases) {
        const std::string shown = c.value ? std::string("\"") + c.value + "\"" : "(missing)";
        CAPTURE(shown);
        PanelFixture f;
        // The user file is written before Start, and Start itself writes no hide flag, so the flag
        // comes only from this file.
        f.tree.WriteUserIni(UserIniWithHide(c.value));
        REQUIRE(f.Start());
        const HWND hwnd = f.Hwnd();
        CHECK(f.panel->HideAtStart() == c.hidden);
        CHECK((IsWindowVisible(hwnd) == FALSE) == c.hidden);
        // Timer 3 runs only for a panel that showed.
        CHECK((KillTimer(hwnd, kTimerHideAtStart) != FALSE) == !c.hidden);
    }
}

// HoldHidden strips only the show flag and keeps every other flag. Any change counts toward the
// five, whether it asks to show or not. The first case goes from SWP_SHOWWINDOW|SWP_NOSIZE to
// SWP_NOSIZE, and from the sixth change on the flags pass through unchanged.
TEST_CASE("panel look: held hidden, the first five position changes lose their show request, the sixth keeps it") {
    CPanelLook look;
    struct Case {
        UINT flags;  // what the change asks
        UINT kept;   // what is left of it
    };
    const Case cases[] = {
        {SWP_SHOWWINDOW | SWP_NOSIZE, SWP_NOSIZE},
        {SWP_NOMOVE, SWP_NOMOVE},  // a change that asks no show counts all the same
        {SWP_SHOWWINDOW, 0},
        {SWP_SHOWWINDOW, 0},
        {SWP_SHOWWINDOW | SWP_NOZORDER, SWP_NOZORDER},
        {SWP_SHOWWINDOW, SWP_SHOWWINDOW},
        {SWP_SHOWWINDOW | SWP_NOMOVE, SWP_SHOWWINDOW | SWP_NOMOVE},
    };
    int change = 0;
    for (const Case& c : cases) {
        ++change;
        CAPTURE(change);
        WINDOWPOS request = {};
        request.flags = c.flags;
        look.HoldHidden(&request);
        CHECK(request.flags == c.kept);
    }
}

TEST_CASE("panel look: a panel kept hidden at start shows again once the few show requests at start are used up") {
    PanelFixture f;
    f.tree.WriteUserIni(UserIniWithHide("1"));
    REQUIRE(f.Start());
    const HWND hwnd = f.Hwnd();
    REQUIRE_FALSE(IsWindowVisible(hwnd));
    int requests = 0;
    // The loop is capped at 10 requests, so a panel that never shows ends the loop instead of
    // hanging the test.
    while (!IsWindowVisible(hwnd) && requests < 10) {
        ShowWindow(hwnd, SW_SHOW);
        ++requests;
    }
    CHECK(IsWindowVisible(hwnd));
    CHECK_MESSAGE(requests <= 6, "the panel showed only at show request " << requests);
    f.panel->HidePanel();
    CHECK_FALSE(IsWindowVisible(hwnd));
    ShowWindow(hwnd, SW_SHOW);
    CHECK_MESSAGE(IsWindowVisible(hwnd), "a show request after the panel hid itself shows it at once");
}

TEST_CASE("panel look: without the hide flag the panel shows at start and is hidden two seconds later") {
    PanelFixture f;
    f.tree.WriteUserIni(UserIniWithHide("0"));
    // The clock starts before Start, so elapsed covers the whole time the panel was shown. The
    // 1800 ms floor leaves room for timer slack on a two-second timer.
    const DWORD start = GetTickCount();
    REQUIRE(f.Start());
    CHECK(IsWindowVisible(f.Hwnd()));
    CHECK(PumpUntil([&] { return !IsWindowVisible(f.Hwnd()); }, 5000));
    const DWORD elapsed = GetTickCount() - start;
    CHECK_MESSAGE(elapsed >= 1800, "hidden " << elapsed << " ms after the start, before its timer was due");
    CHECK(IsWindow(f.Hwnd()));
}

TEST_CASE("panel look: timer 4, which the program never starts, hides the panel once when started") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();
    // As the device library, which is handed the panel's window, may start it.
    REQUIRE(SetTimer(hwnd, kTimerHide, 10, nullptr) != 0);
    CHECK_MESSAGE(PumpUntil([&] { return !IsWindowVisible(hwnd); }, 5000), "timer 4 was expected to hide the panel");
    // KillTimer returns FALSE when no such timer exists, so FALSE here means the handler had
    // already killed it.
    CHECK_MESSAGE(KillTimer(hwnd, kTimerHide) == FALSE, "timer 4 was expected to stop itself");
    CHECK(IsWindow(hwnd));
}

TEST_CASE("panel look: Enter and Escape leave the panel open") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    const HWND hwnd = f.Hwnd();
    for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
        CAPTURE(key);
        // What the modal loop does with the key: the dialog manager turns it into IDOK or IDCANCEL.
        MSG msg = {hwnd, WM_KEYDOWN, key, 0, GetTickCount(), {}};
        IsDialogMessageW(hwnd, &msg);
        PumpFor(0);
        CHECK(IsWindow(hwnd));
        CHECK(IsWindowVisible(hwnd));
    }
    // The commands are also sent directly, which covers the path where the keys have already
    // become WM_COMMAND.
    for (int command : {IDOK, IDCANCEL}) {
        CAPTURE(command);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        PumpFor(0);
        CHECK(IsWindow(hwnd));
        CHECK(IsWindowVisible(hwnd));
    }
}

TEST_CASE("panel look: CFileBitmap loads by path or by a name beside the program") {
    PanelFixture f;
    REQUIRE(WritePicture(f, 3, 2, RGB(1, 1, 1), RGB(2, 2, 2)));

    CFileBitmap holder;

    SUBCASE("a name beside the program loads that file") {
        // With true, the name is appended to the program's directory, which holds the Resource
        // folder WritePicture wrote to.
        CHECK(holder.Load(L"\\Resource\\bk.bmp", true));
        BITMAP info = {};
        REQUIRE(GetObjectW(holder.Get(), sizeof info, &info) == sizeof info);
        CHECK(info.bmWidth == 3);
        CHECK(info.bmHeight == 2);
    }
    SUBCASE("a full path loads that file") {
        CHECK(holder.Load(Picture(f).c_str(), false));
        CHECK(holder.Get());
    }
    SUBCASE("the name is appended as it stands: without its own backslash it names another file") {
        REQUIRE(holder.Load(Picture(f).c_str(), false));
        // No separator is added, so "Resource\bk.bmp" joins the directory name into a path that
        // does not exist.
        CHECK_FALSE(holder.Load(L"Resource\\bk.bmp", true));
        CHECK_MESSAGE(!holder.Get(), "a failed load lets go of the picture held before");
    }
    SUBCASE("a name too long for a path loads nothing, whichever way it is given") {
        // The name is 405 characters long, which is longer than MAX_PATH, whether it is appended
        // to the directory or used as it stands.
        const std::wstring longName = L"\\" + std::wstring(400, L'a') + L".bmp";
        CHECK(holder.Load(L"\\Resource\\bk.bmp", true));
        CHECK_FALSE(holder.Load(longName.c_str(), true));
        CHECK_FALSE(holder.Get());
        CHECK_FALSE(holder.Load(longName.c_str(), false));
    }
}
