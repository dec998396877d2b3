// The about box: software version, copyright and the adapter's version number, one box at a
// time, its labels kept out of translation.
#include <doctest/doctest.h>
#include "tests/inproc/AboutDriver.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/Ui.h"
#include "ui/AboutDlg.h"

#include "tests/support/Text.h"

#include <string>
#include <vector>

namespace {
// A snapshot of what one box shows, filled while the box is open, because the box is already
// destroyed by the time AboutDriver::Run returns.
struct Seen {
    std::wstring version, copyright, number, caption, title;
    bool numberShown = false, captionShown = false;
    HICON smallIcon = nullptr;
};

// Labels are read by control id. Visibility is recorded separately because a hidden label can
// still hold text. The small icon is whatever WM_GETICON returns, and null if none was set.
Seen Look(HWND box) {
    Seen s;
    s.version = WindowText(GetDlgItem(box, IDC_ABOUT_VERSION));
    s.copyright = WindowText(GetDlgItem(box, IDC_ABOUT_COPYRIGHT));
    s.number = WindowText(GetDlgItem(box, IDC_ABOUT_DEVICE_NUMBER));
    s.caption = WindowText(GetDlgItem(box, IDC_ABOUT_DEVICE_LABEL));
    s.title = WindowText(box);
    s.numberShown = IsWindowVisible(GetDlgItem(box, IDC_ABOUT_DEVICE_NUMBER)) != FALSE;
    s.captionShown = IsWindowVisible(GetDlgItem(box, IDC_ABOUT_DEVICE_LABEL)) != FALSE;
    s.smallIcon = reinterpret_cast<HICON>(SendMessageW(box, WM_GETICON, ICON_SMALL, 0));
    return s;
}

// With a null arrival only the shown start is needed. Otherwise Arrive must also succeed, and it
// is not attempted if the start failed.
bool StartWithAdapter(PanelFixture& f, const wchar_t* arrival) {
    return f.StartShown() && (!arrival || f.Arrive(arrival));
}
}  // namespace

// The expected texts show the output is always four uppercase digits with leading zeros. For
// example 0x0F0a gives "0F0A" and 0 gives "0000".
TEST_CASE("about box: the device version number is four capital hexadecimal digits") {
    struct Case {
        WORD version;
        const wchar_t* text;
    };
    for (const Case& c : {Case{0x00AB, L"00AB"}, Case{0x0000, L"0000"}, Case{0x0F0a, L"0F0A"}, Case{0xFFFF, L"FFFF"},
                          Case{0x1234, L"1234"}}) {
        CAPTURE(c.version);
        // Prefilled with '#' so an unwritten digit or a missing terminator shows up in the
        // comparison instead of matching by chance.
        wchar_t text[8];
        wmemset(text, L'#', 8);
        FormatDeviceVersion(c.version, text);
        CHECK(std::wstring(text) == c.text);
    }
}

TEST_CASE("about box: version, copyright, icon and the adapter's number once one arrived") {
    struct Case {
        const wchar_t* arrival;  // null: no adapter yet
        const wchar_t* number;   // null: number and caption stay hidden
    };
    // No adapter, then two arrivals. Only after an arrival are the number and its caption shown.
    const Case cases[] = {{nullptr, nullptr}, {L"arrive 0x00AB", L"00AB"}, {L"arrive 0xBEEF", L"BEEF"}};
    for (const Case& c : cases) {
        CAPTURE(std::wstring(c.arrival ? c.arrival : L"(none)"));
        PanelFixture f;
        REQUIRE(StartWithAdapter(f, c.arrival));
        Seen seen;
        // The look copies the snapshot out, since Run returns only after the box has closed.
        AboutDriver driver([&](HWND box) { seen = Look(box); });
        REQUIRE(driver.Run(f));
        // mostBoxes is the largest number of boxes seen at any timer tick, so 1 means no second
        // box appeared.
        CHECK(driver.mostBoxes == 1);
        CHECK(seen.version == L"3.0.1");
        CHECK(seen.copyright == L"Copyright (C) 2026 Telvarion");
        CHECK(seen.smallIcon);
        CHECK(seen.smallIcon == LoadIconW(AppInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME)));
        CHECK(seen.numberShown == (c.number != nullptr));
        CHECK(seen.captionShown == (c.number != nullptr));
        // The caption text is checked even in the no-adapter case, where it is hidden but still
        // holds its template text.
        CHECK(seen.caption == L"Device Version:");
        if (c.number) CHECK(seen.number == c.number);
        // Once Run has returned, the panel no longer reports a box as open.
        CHECK_FALSE(f.panel->AboutOpen());
    }
}

// Each label's text is measured in the label's own font and compared with its client width. Any
// text wider than its label is collected.
TEST_CASE("about box: every label is wide enough for its text on one line") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"arrive 0xBEEF"));
    std::vector<std::wstring> cut;
    AboutDriver driver([&](HWND box) {
        for (int id : {IDC_ABOUT_VERSION, IDC_ABOUT_COPYRIGHT, IDC_ABOUT_DEVICE_LABEL, IDC_ABOUT_DEVICE_NUMBER}) {
            const HWND label = GetDlgItem(box, id);
            const std::wstring text = WindowText(label);
            RECT client = {};
            GetClientRect(label, &client);
            HDC dc = GetDC(label);
            // The label's font is selected so the measurement matches how the text is drawn. The
            // old object is put back before the DC is released.
            const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
            SIZE size = {};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            SelectObject(dc, old);
            ReleaseDC(label, dc);
            // A client rectangle starts at zero, so client.right is the width.
            if (size.cx > client.right) cut.push_back(text);
        }
    });
    REQUIRE(driver.Run(f));
    // The ternary keeps cut[0] from being read when nothing was cut.
    CHECK_MESSAGE(cut.empty(), "each label was expected to hold its text: " << Narrow(cut.empty() ? L"" : cut[0]));
}

TEST_CASE("about box: the labels are read from the installation copy each time the box opens") {
    PanelFixture f;
    f.tree.WriteInstallIni(
        "[SoftInfo]\r\nSoftware=Telvarion\r\nCopyright=not this one\r\n"
        "[Company]\r\nCompany=Brand\r\n"
        "[Brand]\r\nSWText=Brand Panel\r\nVersion=not this one either\r\nCopyright=(c) Brand\r\n");
    REQUIRE(StartWithAdapter(f, nullptr));

    SUBCASE("the version comes from SoftInfo and is empty without it; the copyright from the application section") {
        Seen seen;
        AboutDriver driver([&](HWND box) { seen = Look(box); });
        REQUIRE(driver.Run(f));
        CHECK_MESSAGE(seen.version.empty(), "no Version in [SoftInfo]: the label stays empty");
        CHECK(seen.copyright == L"(c) Brand");
    }
    SUBCASE("a Copyright missing from the application section leaves its label empty") {
        // This is rewritten after the panel has started; the box reading 3.0.1 shows it reads the
        // file at each opening.
        f.tree.WriteInstallIni("[SoftInfo]\r\nSoftware=Telvarion\r\nVersion=3.0.1\r\n[Company]\r\nCompany=Brand\r\n");
        Seen seen;
        AboutDriver driver([&](HWND box) { seen = Look(box); });
        REQUIRE(driver.Run(f));
        CHECK(seen.version == L"3.0.1");
        CHECK_MESSAGE(seen.copyright.empty(), "no [Brand] section: the copyright label stays empty");
    }
}

TEST_CASE("about box: one box at a time") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, nullptr));

    SUBCASE("About while the box is open returns at once and opens no second box") {
        bool openWhileShown = false, secondReturned = false;
        size_t boxesAfterSecond = 0;
        // The look runs inside the first box's modal loop. The driver's Tick ends any box other
        // than the one being looked at while the look is busy, so a nested box could not keep this
        // test waiting.
        AboutDriver driver([&](HWND) {
            openWhileShown = f.panel->AboutOpen();
            f.Command(ID_APP_ABOUT);  // returns at once: no nested box
            secondReturned = true;
            boxesAfterSecond = AboutBoxes().size();
        });
        REQUIRE(driver.Run(f));
        // The command issued inside the look left no quit message behind.
        CHECK_FALSE(TakeQuitMessage());
        CHECK(openWhileShown);
        CHECK(secondReturned);
        CHECK(boxesAfterSecond == 1);
        CHECK(driver.mostBoxes == 1);
        CHECK_FALSE(f.panel->AboutOpen());
        CHECK(AboutBoxes().empty());
    }
    SUBCASE("after the box closes About opens it again") {
        // An empty look is enough, because the driver closes the box with the closeWith click
        // after the look runs.
        AboutDriver first([](HWND) {});
        REQUIRE(first.Run(f));
        REQUIRE_FALSE(f.panel->AboutOpen());
        AboutDriver next([](HWND) {});
        // Run is true only when a box appeared and was looked at.
        CHECK_MESSAGE(next.Run(f), "a second About after the first box closed shows a box");
        CHECK_FALSE(f.panel->AboutOpen());
    }
}

// IDOK and IDCANCEL are the commands the dialog manager sends for Enter and Escape.
TEST_CASE("about box: OK and Cancel, as Enter and Escape click them, each close the box") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, nullptr));
    const struct {
        WORD button;
        const char* way;
    } cases[] = {{IDOK, "OK (Enter)"}, {IDCANCEL, "Cancel (Escape)"}};
    for (const auto& c : cases) {
        INFO(std::string(c.way));
        AboutDriver driver([](HWND) {});
        driver.closeWith = c.button;
        REQUIRE(driver.Run(f));
        // forced is set only when the driver's five-second limit ended a box that was still open.
        CHECK_MESSAGE(!driver.forced, "the button closed the box; it did not stay open until it was ended");
        CHECK(AboutBoxes().empty());
        CHECK_FALSE(f.panel->AboutOpen());
    }
}

TEST_CASE("about box: a language switch while the box is open leaves its data labels alone") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"arrive 0x00AB"));
    Seen before, after;
    AboutDriver driver([&](HWND box) {
        before = Look(box);
        // Command 2 picks the second entry of the language list.
        f.Command(2);  // the second language of the list: French
        after = Look(box);
    });
    REQUIRE(driver.Run(f));
    // The switch reached the box: its title is translated ...
    CHECK(before.title == L"About Telvarion");
    CHECK(after.title == L"\u00C0 propos de Telvarion");
    // ... but the four labels keep their texts, the caption its untranslated template text.
    CHECK(after.version == L"3.0.1");
    CHECK(after.copyright == L"Copyright (C) 2026 Telvarion");
    CHECK(after.number == L"00AB");
    CHECK(after.caption == L"Device Version:");
    CHECK(after.numberShown);
    CHECK(after.captionShown);
}
