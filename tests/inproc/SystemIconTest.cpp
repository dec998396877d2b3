// The tray icon object against a recorder behind the shell seam: what each call hands the
// shell, what it refuses while the icon is absent, and how long tooltips are carried.
#include <doctest/doctest.h>
#include "tests/inproc/PanelFixture.h"
#include "tests/support/Text.h"
#include "tray/SystemIcon.h"

#include <string>

namespace {

// Callback message given to Create; the add record must carry it back as uCallbackMessage.
constexpr UINT kCallback = WM_APP + 7;
// Icon id given to Create; every record sent for the icon, the delete included, must carry it.
constexpr UINT kId = 153;

// A plain window to own the icon.
class OwnerWindow : public CWindow {
public:
    // A hidden Static popup is wrapped so it can be passed where CSystemIcon expects a CWindow
    // owner.
    OwnerWindow() {
        SubclassWindow(
            CreateWindowExW(0, L"Static", L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    }
    // The wrapper is detached first, and only then is the window destroyed, so the destruction
    // runs without the wrapper's procedure.
    ~OwnerWindow() override {
        if (HWND hwnd = UnsubclassWindow()) DestroyWindow(hwnd);
    }
};

// Sits in front of the recorder and checks, for every record the shell gets, that the members
// the program never fills are still zero: a tooltip written past szTip lands in them first.
class UntouchedTail {
public:
    // The tap is a member, so it lives exactly as long as this object; the lambda captures this,
    // which stays valid for that whole time.
    UntouchedTail() {
        m_tap.onTray = [this](DWORD, const NOTIFYICONDATAW& data) {
            NOTIFYICONDATAW zero = {};
            // dwState, dwStateMask, szInfo, uTimeout, szInfoTitle and dwInfoFlags follow szTip in
            // NOTIFYICONDATAW; each array is compared whole against a zeroed record.
            const bool clean = data.dwState == 0 && data.dwStateMask == 0 &&
                               !memcmp(data.szInfo, zero.szInfo, sizeof zero.szInfo) && data.uTimeout == 0 &&
                               !memcmp(data.szInfoTitle, zero.szInfoTitle, sizeof zero.szInfoTitle) &&
                               data.dwInfoFlags == 0;
            // Counts records, not bytes: a record with any nonzero tail member adds one, so the
            // tooltip test expects 0.
            dirty += !clean;
        };
    }
    int dirty = 0;

private:
    SeamTap m_tap;
};

}  // namespace

TEST_CASE("tray icon: while the icon is absent nothing reaches the shell") {
    // addCalls is the number of records Create sends before it fails: 0 with no owner, since
    // nothing is tried; 1 when the shell refuses, since the add itself was sent.
    struct Case {
        const char* name;
        bool owner;
        BOOL shellAccepts;
        size_t addCalls;
    };
    const Case cases[] = {
        {"no owner", false, TRUE, 0},
        {"the shell refuses the icon", true, FALSE, 1},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The recorder outlives the inner block, so the icon's destructor is recorded too; the
        // check after the block proves the destructor also sends nothing.
        SeamRecorder seam;
        seam.trayResult = c.shellAccepts;
        OwnerWindow owner;
        {
            CSystemIcon icon;
            CHECK_FALSE(icon.Create(c.owner ? &owner : nullptr, kCallback, L"tip", nullptr, kId));
            CHECK(seam.tray.size() == c.addCalls);
            // Cleared so the checks below cover only the calls made after the failed Create.
            seam.tray.clear();
            CHECK_FALSE(icon.SetIcon(LoadIconW(nullptr, MAKEINTRESOURCEW(32512))));
            CHECK_FALSE(icon.SetIconFromFile(L"C:\\no\\such.ico"));
            CHECK_FALSE(icon.SetTooltip(L"other"));
            CHECK_FALSE(icon.Remove());
        }
        CHECK(seam.tray.empty());
    }
}

TEST_CASE("tray icon: add, one field per change, and one delete") {
    SeamRecorder seam;
    OwnerWindow owner;
    HICON first = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // shared system icons: not owned
    HICON second = LoadIconW(nullptr, MAKEINTRESOURCEW(32516));
    {
        CSystemIcon icon;
        // first is a shared system icon and is never destroyed here; the icon object is only
        // handed it.
        REQUIRE(icon.Create(&owner, kCallback, L"Telvarion", first, kId));
        CHECK(icon.SetTooltip(L"status"));
        CHECK(icon.SetIcon(second));
        // A file that does not load still returns true: the change is sent, with a null picture,
        // as the third change record shows.
        CHECK(icon.SetIconFromFile(L"C:\\no\\such\\folder\\missing.ico"));
        CHECK(icon.Remove());
        CHECK_FALSE_MESSAGE(icon.Remove(), "a second Remove finds the icon gone");
    }
    // Index 0 is the add, 1 to 3 are the changes in call order, and 4 is the delete; the
    // destructor, which runs after Remove, adds nothing.
    REQUIRE_MESSAGE(seam.tray.size() == 5, "one add, three changes and one delete; the destructor adds none");
    const TrayCall& add = seam.tray[0];

    SUBCASE("the add carries the owner, id, callback, picture and tooltip") {
        CHECK(add.message == NIM_ADD);
#ifndef _WIN64
        // The record size is pinned only in 32-bit builds; the second subcase still requires every
        // later record to carry the same size as this add.
        CHECK(add.cbSize == 936);
#endif
        CHECK(add.hWnd == owner.GetSafeHwnd());
        CHECK(add.uID == kId);
        CHECK(add.uFlags == (NIF_MESSAGE | NIF_ICON | NIF_TIP));
        CHECK(add.uCallbackMessage == kCallback);
        CHECK(add.hIcon == first);
        CHECK(add.tip == L"Telvarion");
    }
    SUBCASE("each change carries the one field it changes, then one delete") {
        struct Expected {
            DWORD message;
            UINT flags;
            HICON icon;
            const wchar_t* tip;
        };
        // rest[i] is compared with record i + 1. The tooltip stays "status" on the picture changes
        // because each change still sends the whole record, with only its one flag set.
        const Expected rest[] = {
            {NIM_MODIFY, NIF_TIP, first, L"status"},
            {NIM_MODIFY, NIF_ICON, second, L"status"},
            {NIM_MODIFY, NIF_ICON, nullptr, L"status"},  // a file that does not load sends no picture
            {NIM_DELETE, 0, nullptr, nullptr},
        };
        for (size_t i = 0; i < 4; ++i) {
            CAPTURE(i);
            const TrayCall& call = seam.tray[i + 1];
            CHECK(call.message == rest[i].message);
            CHECK(call.uFlags == rest[i].flags);
            CHECK(call.hWnd == owner.GetSafeHwnd());
            CHECK(call.uID == kId);
            CHECK(call.cbSize == add.cbSize);
            // The picture and tooltip are compared only for changes; the delete is checked just
            // for its message, flags, owner, id and size.
            if (rest[i].message == NIM_MODIFY) {
                CHECK(call.hIcon == rest[i].icon);
                CHECK(call.tip == rest[i].tip);
            }
        }
    }
}

TEST_CASE("tray icon: a tooltip is carried up to 127 characters and cut beyond") {
    // The record holds 127 characters plus a terminator. For 200 the expected text is the first
    // 127; for 0 it is empty; 259 is the longest text a 260-unit buffer can hold.
    const size_t lengths[] = {0, 1, 126, 127, 128, 200, 259};  // texts come from 260-unit buffers
    for (size_t length : lengths) {
        CAPTURE(length);
        std::wstring text;
        // Cycling letters make the cut point visible: a text cut at 126 or 128 would differ from
        // the expected one in its last letter.
        for (size_t i = 0; i < length; ++i) text += static_cast<wchar_t>(L'a' + i % 26);
        const std::wstring carried = text.substr(0, 127);

        SeamRecorder seam;
        UntouchedTail tail;
        OwnerWindow owner;
        CSystemIcon icon;
        REQUIRE(icon.Create(&owner, kCallback, text.c_str(), nullptr, kId));
        CHECK(icon.SetTooltip(text.c_str()));
        // The two records are the add from Create and the change from SetTooltip; both must carry
        // the same cut text.
        REQUIRE(seam.tray.size() == 2);
        CHECK(Narrow(seam.tray[0].tip) == Narrow(carried));
        CHECK(Narrow(seam.tray[1].tip) == Narrow(carried));
        CHECK_MESSAGE(tail.dirty == 0, "the members after szTip stay zero: nothing is written past the tooltip");
    }
}

TEST_CASE("tray icon: a restarted shell gets the icon again with its current picture and tooltip") {
    PanelFixture f;
    REQUIRE(f.Start());
    REQUIRE(f.panel->TrayIcon().Shown());
    f.Sim(L"online");
    REQUIRE(PumpUntil([&] { return f.panel->SkypeOnline(); }, 3000));

    // The picture and tooltip the shell was last given.
    HICON icon = nullptr;
    std::wstring tip;
    // Each change carries only the field it changes, so the last record with NIF_ICON gives the
    // current picture, and likewise the last with NIF_TIP gives the current tooltip.
    for (const TrayCall& call : f.seam.tray) {
        if (call.uFlags & NIF_ICON) icon = call.hIcon;
        if (call.uFlags & NIF_TIP) tip = call.tip;
    }
    REQUIRE(icon);
    REQUIRE_FALSE(tip.empty());
    f.seam.Clear();

    // The shell broadcasts this registered message when it restarts; the panel must answer it with
    // a fresh add.
    SendMessageW(f.Hwnd(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    // Exactly one record: the icon is added again, with no delete or change before it.
    REQUIRE(f.seam.tray.size() == 1);
    const TrayCall& add = f.seam.tray[0];
    CHECK(add.message == NIM_ADD);
    CHECK(add.uFlags == (NIF_MESSAGE | NIF_ICON | NIF_TIP));
    CHECK(add.hWnd == f.Hwnd());
    CHECK(add.uID == IDR_TRAYMENU);
    CHECK(add.uCallbackMessage == WM_TRAYICON_NOTIFY);
    CHECK(add.hIcon == icon);
    CHECK(Narrow(add.tip) == Narrow(tip));
    CHECK(IsWindow(f.Hwnd()));

    f.Command(ID_TRAY_EXIT);
    CHECK(TakeQuitMessage());
}

TEST_CASE("tray icon: the panel's first record names the panel, the menu and the callback, and the per-user title") {
    PanelFixture f;
    // The per-user copy, current, holds Software in three places; the tooltip is the one of the
    // application section, not SoftInfo's and not the installation copy's.
    CreateDirectoryW((f.tree.AppData() + L"\\Telvarion").c_str(), nullptr);
    // The user copy starts as a full copy of the installation file, so only the three writes below
    // tell the sources apart.
    REQUIRE(CopyFileW(f.tree.InstallIni().c_str(), f.tree.UserIni().c_str(), FALSE));
    wchar_t section[kTextUnits] = L"";
    // The application section is named by [Company] Company in the installation file. The default
    // "SoftInfo" makes a missing key fail the next check rather than pass it.
    GetPrivateProfileStringW(L"Company", L"Company", L"SoftInfo", section, kTextUnits, f.tree.InstallIni().c_str());
    // The section must differ from SoftInfo, or the next two writes would hit the same key and the
    // test could not tell which one was read.
    REQUIRE(std::wstring(section) != L"SoftInfo");
    REQUIRE(WritePrivateProfileStringW(section, L"Software", L"Tip of the user's copy", f.tree.UserIni().c_str()));
    REQUIRE(WritePrivateProfileStringW(L"SoftInfo", L"Software", L"Tip of SoftInfo", f.tree.UserIni().c_str()));
    WritePrivateProfileStringW(L"Device", L"bHideTelvarionDlg", L"1", f.tree.UserIni().c_str());

    REQUIRE(f.Start());
    REQUIRE(!f.seam.tray.empty());
    const TrayCall& add = f.seam.tray[0];
    CHECK(add.message == NIM_ADD);
    CHECK_MESSAGE(add.hWnd == f.Hwnd(), "the panel's own window was expected as the owner");
    CHECK_MESSAGE(add.uID == IDR_TRAYMENU, "the tray menu's resource id was expected as the icon id");
    CHECK_MESSAGE(add.uCallbackMessage == WM_TRAYICON_NOTIFY, "the panel's tray message was expected");
    // Compared by handle, which holds because LoadIconW returns the same shared icon for the same
    // module resource.
    CHECK_MESSAGE(add.hIcon == LoadIconW(AppInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME)),
                  "the program's own icon was expected");
    CHECK(Narrow(add.tip) == "Tip of the user's copy");
    f.Command(ID_TRAY_EXIT);
    // Takes the quit message posted by the exit off the queue; its result is not checked here.
    TakeQuitMessage();
}
