// The tray icon's mouse notifications: the right button's release runs the translated menu
// with the language list and item pictures, and its outcome goes to the main window.
#include <doctest/doctest.h>
#include "diag/DebugTrace.h"
#include "framework/Application.h"
#include "framework/Window.h"
#include "i18n/LanguageManager.h"
#include "ids.h"
#include "tests/inproc/MenuDriver.h"
#include "tests/inproc/ProgramTree.h"
#include "tests/inproc/SeamRecorder.h"
#include "tests/support/SysLog.h"
#include "tests/support/Ui.h"
#include "tray/SystemIcon.h"

#include <string>
#include <utility>
#include <vector>

namespace {
// A hidden main window that records the tray commands it is sent.
class MainWindow : public CWindow {
public:
    // A hidden Static popup is subclassed so that WindowProc below sees every message sent to it.
    MainWindow() {
        SubclassWindow(CreateWindowExW(0, L"Static", L"tray test main", WS_POPUP, 0, 0, 60, 60, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
    }
    ~MainWindow() override {
        if (HWND hwnd = UnsubclassWindow()) DestroyWindow(hwnd);
    }
    // Each tray command as (wParam, lParam), in arrival order; the tests expect TRAYCMD_MENU first
    // and the chosen item id, or 0, second.
    std::vector<std::pair<WPARAM, LPARAM>> commands;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        // The command is recorded and then passed on, so the window otherwise behaves as a plain
        // Static.
        if (msg == WM_TRAYICON_COMMAND) commands.emplace_back(wp, lp);
        return CWindow::WindowProc(msg, wp, lp);
    }
};

// Members are built in declared order and destroyed in reverse, so the icon goes first, while its
// owner window, language manager and recorder still exist.
struct Tray {
    ProgramTree tree;
    SeamRecorder seam;
    CApplication app;
    CLanguageManager languages;
    MainWindow main;
    CSystemIcon icon;

    Tray() {
        // The sample tree and the language manager are in place before Create, so every menu is
        // built from the sample's language files. The cursor is set because the menu opens at it,
        // and one subcase checks that corner.
        tree.InstallSample();
        icon.SetLanguageManager(&languages);
        icon.Create(&main, WM_TRAYICON_NOTIFY, L"Telvarion", nullptr, IDR_TRAYMENU);
        SetCursorPos(100, 120);
    }

    // A notification while `driver` watches for the menu; returns the handler's result.
    LRESULT Notify(MenuDriver& driver, WPARAM id, LPARAM mouse) {
        const LRESULT result = icon.OnTrayNotification(id, mouse);
        driver.Finish();
        return result;
    }
};

// Handles of a menu bitmap and a freshly loaded one always differ, so bitmaps are compared by
// content, as "WxH:" followed by the raw bits (bmWidthBytes × bmHeight bytes). An unreadable
// handle gives "".
std::string BitsOf(HBITMAP bitmap) {
    BITMAP info = {};
    if (!GetObjectW(bitmap, sizeof info, &info)) return "";
    std::string bits(static_cast<size_t>(info.bmWidthBytes) * info.bmHeight, '\0');
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), &bits[0]);
    return std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) + ":" + bits;
}

// Escape closes the menu without a choice, which the handler reports as 0.
const std::vector<UINT> kDismiss = {VK_ESCAPE};
}  // namespace

TEST_CASE("tray menu: the language list comes from [Titles], up to the first missing or empty key") {
    // The key field holds two digits: keys 0 to 99 are offered (ids 1 to 100), key 100 never.
    std::string hundredAndOne = "[Titles]\r\n";
    std::wstring firstHundred = L"-";
    for (int key = 0; key <= 100; ++key) {
        hundredAndOne += std::to_string(key) + "=L" + std::to_string(key) + "\r\n";
        // Builds "|L0=1" through "|L99=100"; key 100 is written to the file but left out of the
        // expected text.
        if (key < 100) firstHundred += L"|L" + std::to_wstring(key) + L"=" + std::to_wstring(key + 1);
    }
    struct Case {
        const char* name;
        std::string list;
        std::wstring submenu;
    };
    const Case cases[] = {
        {"keys 0, 1 and 3", "[Titles]\r\n0=Alpha\r\n1=Beta\r\n3=Delta\r\n", L"-|Alpha=1|Beta=2"},
        {"empty key 0", "[Titles]\r\n0=\r\n1=Beta\r\n", L"-"},
        {"no [Titles]", "[Files]\r\n0=English.ini\r\n", L"-"},
        {"no list file", "", L"-"},
        {"keys 0 to 100", hundredAndOne, firstHundred},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        Tray t;
        // "No list file" deletes the sample's file rather than writing an empty one.
        if (c.list.empty())
            DeleteFileW((t.tree.LanguageDir() + L"\\LangType.ini").c_str());
        else
            t.tree.WriteLanguageFile(L"LangType.ini", c.list);
        // The starting text is a marker, so a menu that never opens fails the comparison with a
        // readable value.
        std::wstring seen = L"(menu not seen)";
        // Position 0 of the popup is the language submenu.
        MenuDriver driver(kDismiss, [&](HWND, HMENU menu) { seen = DescribeMenu(GetSubMenu(menu, 0), true); });
        // A right-button release on this icon is handled and returns 1, whatever the list holds.
        CHECK(t.Notify(driver, IDR_TRAYMENU, WM_RBUTTONUP) == 1);
        CHECK(seen == c.submenu);
        CHECK_FALSE(driver.TimedOut());
    }
}

TEST_CASE("tray menu: every text is in the current language, the language titles included") {
    Tray t;
    // The French file is loaded after the menu's owner exists but before the notification, so the
    // menu is built in French.
    t.languages.LoadLanguageFile((t.tree.LanguageDir() + L"\\French.ini").c_str());
    std::wstring seen;
    MenuDriver driver(kDismiss, [&](HWND, HMENU menu) { seen = DescribeMenu(menu); });
    t.Notify(driver, IDR_TRAYMENU, WM_RBUTTONUP);
    // Each title in French, with the language's own name beside it unless that is written
    // right to left; French itself as it is.
    const wchar_t* const titles[] = {L"Anglais (English)",
                                     L"Fran\u00e7ais",
                                     L"Su\u00e9dois (Svenska)",
                                     L"Danois (Dansk)",
                                     L"Allemand (Deutsch)",
                                     L"Espagnol (Espa\u00f1ol)",
                                     L"Italien (Italiano)",
                                     L"N\u00e9erlandais (Nederlands)",
                                     L"Portugais du Br\u00e9sil (Portugu\u00eas do Brasil)",
                                     L"Finnois (Suomi)",
                                     L"Vietnamien (Ti\u1ebfng Vi\u1ec7t)",
                                     L"Russe (\u0420\u0443\u0441\u0441\u043a\u0438\u0439)",
                                     L"H\u00e9breu",
                                     L"Japonais (\u65e5\u672c\u8a9e)",
                                     L"Cor\u00e9en (\ud55c\uad6d\uc5b4)",
                                     L"Chinois simplifi\u00e9 (\u7b80\u4f53\u4e2d\u6587)",
                                     L"Chinois traditionnel (\u7e41\u9ad4\u4e2d\u6587)"};
    std::wstring languages = L"-";
    for (const wchar_t* title : titles) languages += std::wstring(L"|") + title;
    // The whole menu in order: the language submenu, then each command, with "-" for each
    // separator.
    CHECK(seen == L"  Langue[" + languages +
                      L"]|-|  Options de l'adaptateur...|-|  Afficher le panneau|-|"
                      L"  Aide|-|  Rechercher des mises \u00e0 jour|-|  \u00c0 propos de Telvarion|-|  Quitter");
}

TEST_CASE("tray menu: the choice, or 0 when dismissed, goes to the main window and the trace") {
    // Tracing is switched on so that the "Select Menu" debug line is written and can be checked.
    SysLogSwitch traceOn(1);
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        LPARAM id;
    };
    const Case cases[] = {
        {"dismissed", kDismiss, 0},
        {"About", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, ID_APP_ABOUT},
        {"the third language", {VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}, 3},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        Tray t;
        CDebugTrace trace;
        MenuDriver driver(c.keys);
        // The shell puts more than the mouse message into lParam; only its low word counts.
        CHECK(t.Notify(driver, IDR_TRAYMENU, MAKELPARAM(WM_RBUTTONUP, IDR_TRAYMENU)) == 1);
        CHECK(driver.SawMenu());
        CHECK_FALSE(driver.TimedOut());
        REQUIRE(t.main.commands.size() == 1);
        CHECK(t.main.commands[0].first == TRAYCMD_MENU);
        CHECK(t.main.commands[0].second == c.id);
        // The trace line carries the same id as the command, "Select Menu: 0" when dismissed.
        CHECK(t.seam.HasDebugLine(L"Select Menu: " + std::to_wstring(c.id) + L"\n"));
    }
}

TEST_CASE("tray menu: an owner window that is gone when the menu ends is sent nothing") {
    Tray t;
    const HWND owner = t.main.GetSafeHwnd();
    // The owner closes while the menu is open (its close destroys it).
    MenuDriver driver(kDismiss, [owner](HWND, HMENU) { PostMessageW(owner, WM_CLOSE, 0, 0); });
    CHECK(t.Notify(driver, IDR_TRAYMENU, WM_RBUTTONUP) == 1);
    CHECK(driver.SawMenu());
    CHECK_FALSE(driver.TimedOut());
    CHECK_MESSAGE(!IsWindow(owner), "the owner was expected to be destroyed while the menu ran");
    // With the owner destroyed, no command arrives, not even the 0 of the dismissal.
    CHECK(t.main.commands.empty());
}

TEST_CASE("tray menu: the choice goes to the icon's owner, the one window the menu knows") {
    Tray t;
    MenuDriver driver(kDismiss);
    CHECK(t.Notify(driver, IDR_TRAYMENU, WM_RBUTTONUP) == 1);
    CHECK(driver.SawMenu());
    REQUIRE(t.main.commands.size() == 1);
    // Even a dismissal sends one command to the owner, carrying 0.
    CHECK(t.main.commands[0].second == 0);
}

TEST_CASE("tray menu: the menu as it opens and closes") {
    Tray t;
    struct Seen {
        HBITMAP checked, unchecked;
        std::string picture;
    };
    std::vector<Seen> items;
    HMENU popup = nullptr, submenu = nullptr;
    RECT placed = {};
    MenuDriver driver(kDismiss, [&](HWND window, HMENU menu) {
        popup = menu;
        submenu = GetSubMenu(menu, 0);
        GetWindowRect(window, &placed);
        // Every position is read, separators included, so items lines up with expected below.
        for (int p = 0; p < GetMenuItemCount(menu); ++p) {
            MENUITEMINFOW info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_CHECKMARKS;
            GetMenuItemInfoW(menu, p, TRUE, &info);
            items.push_back({info.hbmpChecked, info.hbmpUnchecked, BitsOf(info.hbmpChecked)});
        }
    });
    t.Notify(driver, IDR_TRAYMENU, WM_RBUTTONUP);
    REQUIRE(driver.SawMenu());

    SUBCASE("its top-left corner is at the cursor") {
        CHECK(placed.left == 100);
        CHECK(placed.top == 120);
    }
    SUBCASE("each item shows its picture in both check states") {
        // Thirteen positions: a picture id for each command and 0 for each separator; the language
        // item and the show-panel item share the heart picture.
        const int expected[] = {IDB_MENU_HEART,  0, IDB_MENU_ADVANCED, 0, IDB_MENU_HEART, 0, IDB_MENU_HELP, 0,
                                IDB_MENU_UPDATE, 0, IDB_MENU_ABOUT,    0, IDB_MENU_EXIT};
        REQUIRE(items.size() == sizeof expected / sizeof expected[0]);
        for (size_t p = 0; p < items.size(); ++p) {
            CAPTURE(p);
            // The same bitmap for both check states, so checking an item never changes its
            // picture.
            CHECK(items[p].checked == items[p].unchecked);
            if (!expected[p]) {
                CHECK_MESSAGE(items[p].checked == nullptr, "a separator has no picture");
                continue;
            }
            HBITMAP resource = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(expected[p]));
            REQUIRE(resource);
            const std::string picture = BitsOf(resource);
            DeleteObject(resource);
            CHECK(picture.compare(0, 6, "13x13:") == 0);
            CHECK(items[p].picture == picture);
        }
    }
    SUBCASE("its pictures, read while it was open, are freed once it closed") {
        for (size_t p = 0; p < items.size(); ++p) {
            CAPTURE(p);
            // GetObjectType gives 0 for a handle that no longer names an object, so each picture
            // read while the menu was open must have been deleted.
            if (items[p].checked) CHECK(GetObjectType(items[p].checked) == 0);
        }
    }
    SUBCASE("the menu and its submenu are destroyed once it closed") {
        CHECK_FALSE(IsMenu(popup));
        CHECK_FALSE(IsMenu(submenu));
    }
}

TEST_CASE("tray menu: other notifications, and any for another icon, do nothing") {
    struct Case {
        const char* name;
        WPARAM id;
        UINT mouse;
        LRESULT result;
    };
    // An icon id other than the panel's gives 0 (not handled). The panel's own id gives 1 for
    // every mouse message, yet none of these opens the menu or sends a command.
    const Case cases[] = {
        {"another icon, right button released", IDR_TRAYMENU + 1, WM_RBUTTONUP, 0},
        {"another icon, left double click", 0, WM_LBUTTONDBLCLK, 0},
        {"right button pressed", IDR_TRAYMENU, WM_RBUTTONDOWN, 1},
        {"mouse moved", IDR_TRAYMENU, WM_MOUSEMOVE, 1},
        {"left button pressed", IDR_TRAYMENU, WM_LBUTTONDOWN, 1},
        {"left button released", IDR_TRAYMENU, WM_LBUTTONUP, 1},
    };
    for (const Case& c : cases) {
        INFO(c.name);
        Tray t;
        MenuDriver driver(kDismiss);
        CHECK(t.Notify(driver, c.id, c.mouse) == c.result);
        CHECK_FALSE(driver.SawMenu());
        CHECK(t.main.commands.empty());
        // Not even a left button opens the main window; only the double click does.
        CHECK_FALSE(IsWindowVisible(t.main));
    }
}

TEST_CASE("tray menu: a left double click brings the main window up") {
    Tray t;
    MenuDriver driver(kDismiss);
    CHECK(t.Notify(driver, IDR_TRAYMENU, WM_LBUTTONDBLCLK) == 1);
    CHECK_FALSE(driver.SawMenu());
    CHECK(IsWindowVisible(t.main));
    // The double click shows the window and brings it to the foreground without sending a tray
    // command.
    CHECK(GetForegroundWindow() == t.main.GetSafeHwnd());
    CHECK(t.main.commands.empty());
}

TEST_CASE("tray menu: a thousand openings leave no menu and no bitmap behind") {
    Tray t;
    int opened = 0, leftBehind = 0;
    for (int round = 0; round < 1000; ++round) {
        std::vector<HGDIOBJ> bitmaps;
        HMENU popup = nullptr, submenu = nullptr;
        MenuDriver driver(kDismiss, [&](HWND, HMENU menu) {
            popup = menu;
            submenu = GetSubMenu(menu, 0);
            for (int p = 0; p < GetMenuItemCount(menu); ++p) {
                MENUITEMINFOW info = {};
                info.cbSize = sizeof info;
                info.fMask = MIIM_CHECKMARKS;
                GetMenuItemInfoW(menu, p, TRUE, &info);
                if (info.hbmpChecked) bitmaps.push_back(info.hbmpChecked);
            }
        });
        t.Notify(driver, IDR_TRAYMENU, WM_RBUTTONUP);
        // A round counts only when the menu opened, did not time out and had 7 pictures, one for
        // each of the 13 positions that is not a separator.
        opened += driver.SawMenu() && !driver.TimedOut() && bitmaps.size() == 7;
        for (HGDIOBJ bitmap : bitmaps) leftBehind += GetObjectType(bitmap) != 0;
        // One count per round in which the popup or its submenu still exists after the menu
        // closed.
        leftBehind += IsMenu(popup) || IsMenu(submenu);
    }
    CHECK(opened == 1000);
    CHECK(leftBehind == 0);
    // Each Escape dismissal sends one 0 command, so 1000 rounds give 1000 commands.
    CHECK(t.main.commands.size() == 1000);
}
