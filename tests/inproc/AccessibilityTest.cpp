// The panel for people who do not use a mouse or do not see it: the sliders' names as the
// platform's accessibility interface reads them, in the current language; the keyboard focus
// after each way of showing the panel and after the user turns back to it; Tab, Shift+Tab and
// Alt+F4; and the tray menu opened and used from the keyboard.
#include <doctest/doctest.h>
#include "app/SingleInstance.h"
#include "config/Configuration.h"
#include "tests/inproc/MenuDriver.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/Text.h"
#include "ui/PanelLook.h"

#include <oleacc.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {
// The name a screen reader is given for a window, from the platform's accessibility layer.
std::wstring AccessibleName(HWND window) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))) ||
        !accessible)
        return L"(no accessible object)";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT read = accessible->get_accName(self, &name);
    std::wstring result = SUCCEEDED(read) && name ? std::wstring(name, SysStringLen(name)) : L"(no name)";
    SysFreeString(name);
    accessible->Release();
    return result;
}

class ComScope {
public:
    ComScope() : m_ok(SUCCEEDED(CoInitialize(nullptr))) {}
    ~ComScope() {
        if (m_ok) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_ok;
};

HWND Control(const PanelFixture& f, int id) { return GetDlgItem(f.Hwnd(), id); }

// The panel kept hidden from the start, past the few position changes at start that cannot
// show it, so that the next show request shows it.
bool StartHiddenForNow(PanelFixture& f) {
    if (!f.StartHidden()) return false;
    RECT r = {};
    GetWindowRect(f.Hwnd(), &r);
    for (int i = 0; i < panel::kSuppressedShows; ++i)
        SetWindowPos(f.Hwnd(), nullptr, r.left + (i & 1), r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return !IsWindowVisible(f.Hwnd());
}

// An adapter with both volumes, the sliders enabled by a poll; the panel stays hidden.
bool StartHiddenWithAdapter(PanelFixture& f) {
    if (!StartHiddenForNow(f) || !f.Arrive(L"arrive; volumes 40 40")) return false;
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerPollVolumes, 0);
    f.ClearJournal();
    return IsWindowEnabled(Control(f, IDC_SLIDER_SPEAKER)) && !IsWindowVisible(f.Hwnd());
}

// The program's modal loop hands keys to the dialog manager first, which moves the focus on
// Tab; the fixture's panel is modeless, so the test's loop does the same.
void PumpDialog(HWND dialog, DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            if (IsDialogMessageW(dialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

// Keys as the keyboard delivers them: each posted to the window that has the keyboard (the
// active window when none has), pressed and let go, with the keys in `held` down in the
// thread's key state meanwhile, and handled by the loop the way the modal loop does. This
// thread's own queue, not the system's input: other tests run beside this one on the same
// display, and typed input would go to whichever window is in front.
void Type(HWND dialog, const std::vector<WORD>& keys, const std::vector<WORD>& held = {}) {
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    BYTE state[256];
    memcpy(state, saved, sizeof state);
    bool alt = false;
    for (WORD key : held) {
        state[key] |= 0x80;
        alt = alt || key == VK_MENU;
    }
    SetKeyboardState(state);
    // With Alt down the keys are system keys, and bit 29 of lParam says so.
    const UINT down = alt ? WM_SYSKEYDOWN : WM_KEYDOWN, up = alt ? WM_SYSKEYUP : WM_KEYUP;
    const LPARAM context = alt ? (1 << 29) : 0;
    for (WORD key : keys) {
        HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
        PostMessageW(target, down, key, context | 1);
        PumpDialog(dialog, 0);
        target = GetFocus() ? GetFocus() : GetActiveWindow();
        PostMessageW(target, up, key, context | static_cast<LPARAM>(0xC0000001u));
        PumpDialog(dialog, 0);
    }
    SetKeyboardState(saved);
}
}  // namespace

TEST_CASE("accessibility: each slider has its own name in the current language, and a new one after a switch") {
    ComScope com;
    PanelFixture f;
    REQUIRE(f.StartShown());
    struct Case {
        const char* language;
        LPARAM command;  // the language's menu command
        const wchar_t* speaker;
        const wchar_t* mic;
    };
    const Case cases[] = {
        {"English", 1, L"Speaker volume", L"Microphone volume"},
        {"French", 2, L"Volume du haut-parleur", L"Volume du microphone"},
        {"German", 5, L"Lautsprecherlautst\u00e4rke", L"Mikrofonlautst\u00e4rke"},
        {"Japanese", 14, L"\u30b9\u30d4\u30fc\u30ab\u30fc\u306e\u97f3\u91cf", L"\u30de\u30a4\u30af\u306e\u97f3\u91cf"},
        {"English again", 1, L"Speaker volume", L"Microphone volume"},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.language));
        f.Command(c.command);
        PumpFor(0);
        const std::wstring speaker = AccessibleName(Control(f, IDC_SLIDER_SPEAKER));
        const std::wstring mic = AccessibleName(Control(f, IDC_SLIDER_MIC));
        CHECK_MESSAGE(speaker == c.speaker, "the speaker slider is read as \"" << Narrow(speaker) << "\"");
        CHECK_MESSAGE(mic == c.mic, "the microphone slider is read as \"" << Narrow(mic) << "\"");
        CHECK(speaker != mic);
    }
}

TEST_CASE("accessibility: a label the skin does not show stands before each slider, with the slider's name") {
    PanelFixture f;
    REQUIRE(f.StartShown());
    f.Command(2);  // French
    struct Case {
        int slider, label;
        const wchar_t* name;
    };
    for (const Case& c : {Case{IDC_SLIDER_SPEAKER, IDC_LABEL_SPEAKER, L"Volume du haut-parleur"},
                          Case{IDC_SLIDER_MIC, IDC_LABEL_MIC, L"Volume du microphone"}}) {
        CAPTURE(c.slider);
        const HWND label = Control(f, c.label);
        // Where the accessibility layer looks for a control's label: the window before it.
        CHECK_MESSAGE(GetWindow(Control(f, c.slider), GW_HWNDPREV) == label, "the label is right before its slider");
        wchar_t cls[32] = L"";
        GetClassNameW(label, cls, 32);
        CHECK(lstrcmpiW(cls, L"Static") == 0);
        CHECK_FALSE(IsWindowVisible(label));
        wchar_t text[kTextUnits] = L"";
        GetWindowTextW(label, text, kTextUnits);
        CHECK(std::wstring(text) == c.name);
        CHECK_FALSE((GetWindowLongW(label, GWL_STYLE) & WS_TABSTOP) != 0);
    }
}

TEST_CASE("accessibility: a language file without the sliders' names leaves them in English") {
    ComScope com;
    PanelFixture f;
    REQUIRE(f.StartShown());
    f.Command(2);  // French
    REQUIRE(AccessibleName(Control(f, IDC_SLIDER_SPEAKER)) == L"Volume du haut-parleur");
    f.tree.WriteLanguageFile(L"Older.ini", "[WindowText]\r\nAbout=\xc3\x80 propos\r\n");
    REQUIRE(f.languages.LoadLanguageFile((f.tree.LanguageDir() + L"\\Older.ini").c_str()));
    CHECK(AccessibleName(Control(f, IDC_SLIDER_SPEAKER)) == L"Speaker volume");
    CHECK(AccessibleName(Control(f, IDC_SLIDER_MIC)) == L"Microphone volume");
}

// These need the session's foreground for themselves (tests/CMakeLists.txt runs them alone).
TEST_SUITE_BEGIN("foreground");

TEST_CASE(
    "accessibility: however the panel is shown, it is the active window and the speaker slider has the keyboard") {
    struct Case {
        const char* way;
        void (*show)(PanelFixture&);
    };
    const Case cases[] = {
        {"the tray menu's Show panel", [](PanelFixture& f) { f.Command(ID_TRAY_CONFIGURE); }},
        {"a double click on the tray icon",
         [](PanelFixture& f) { SendMessageW(f.Hwnd(), WM_TRAYICON_NOTIFY, IDR_TRAYMENU, WM_LBUTTONDBLCLK); }},
        {"a second start of the program",
         [](PanelFixture& f) {
             wchar_t title[kTextUnits] = L"";
             GetWindowTextW(f.Hwnd(), title, kTextUnits);
             ActivateRunningPanel(title);
         }},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.way));
        PanelFixture f;
        REQUIRE(StartHiddenWithAdapter(f));
        c.show(f);
        PumpFor(0);
        CHECK(IsWindowVisible(f.Hwnd()));
        CHECK_MESSAGE(GetActiveWindow() == f.Hwnd(), "the panel is the active window");
        CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_SPEAKER), "the speaker slider takes the keyboard");
        CHECK(f.Journal().find(L"SetVolumes") == std::wstring::npos);
    }
}

TEST_CASE("accessibility: a panel in front without an adapter gives the keyboard to a slider once one is enabled") {
    PanelFixture f;
    REQUIRE(StartHiddenForNow(f));
    f.Command(ID_TRAY_CONFIGURE);
    PumpFor(0);
    REQUIRE(GetActiveWindow() == f.Hwnd());
    CHECK_MESSAGE(GetFocus() != Control(f, IDC_SLIDER_SPEAKER), "a disabled slider cannot take the keyboard");
    REQUIRE(f.Arrive(L"arrive; volumes -1 40"));
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerPollVolumes, 0);
    CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_MIC), "the one slider the adapter has takes the keyboard");
    f.Sim(L"volumes 40 40");
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerPollVolumes, 0);
    CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_MIC), "a slider that has the keyboard keeps it");
}

TEST_CASE("accessibility: a panel that gets its adapter in the background gives a slider the keyboard when activated") {
    PanelFixture f;
    REQUIRE(StartHiddenForNow(f));
    f.Command(ID_TRAY_CONFIGURE);
    PumpFor(0);
    REQUIRE(GetActiveWindow() == f.Hwnd());

    // The user turns to another window; the adapter comes meanwhile.
    const std::unique_ptr<std::remove_pointer_t<HWND>, decltype(&DestroyWindow)> window(
        CreateWindowExW(0, L"STATIC", L"Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                        nullptr, GetModuleHandleW(nullptr), nullptr),
        &DestroyWindow);
    const HWND other = window.get();
    REQUIRE(other);
    SetForegroundWindow(other);
    SetActiveWindow(other);
    PumpFor(0);
    REQUIRE(GetActiveWindow() == other);
    REQUIRE(f.Arrive(L"arrive; volumes 40 40"));
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerPollVolumes, 0);
    CHECK_MESSAGE(GetActiveWindow() == other, "the panel in the background does not take the activation");

    // Back to the panel, as with Alt+Tab or a click on its title.
    SetForegroundWindow(f.Hwnd());
    SetActiveWindow(f.Hwnd());
    PumpFor(0);
    REQUIRE(GetActiveWindow() == f.Hwnd());
    CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_SPEAKER), "the speaker slider takes the keyboard");
}

TEST_CASE("accessibility: Tab and Shift+Tab move between the two sliders, and Alt+F4 hides the panel") {
    PanelFixture f;
    REQUIRE(StartHiddenWithAdapter(f));
    f.Command(ID_TRAY_CONFIGURE);
    PumpDialog(f.Hwnd(), 0);
    REQUIRE(IsWindowVisible(f.Hwnd()));
    REQUIRE(GetFocus() == Control(f, IDC_SLIDER_SPEAKER));

    Type(f.Hwnd(), {VK_TAB});
    PumpDialog(f.Hwnd(), 100);
    CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_MIC), "Tab moves to the microphone slider");
    Type(f.Hwnd(), {VK_TAB});
    PumpDialog(f.Hwnd(), 100);
    CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_SPEAKER), "Tab comes round to the speaker slider again");
    Type(f.Hwnd(), {VK_TAB}, {VK_SHIFT});
    PumpDialog(f.Hwnd(), 100);
    CHECK_MESSAGE(GetFocus() == Control(f, IDC_SLIDER_MIC), "Shift+Tab goes back to the microphone slider");
    CHECK_MESSAGE(f.Journal().find(L"SetVolumes") == std::wstring::npos, "moving the focus sends nothing");

    Type(f.Hwnd(), {VK_F4}, {VK_MENU});
    PumpDialog(f.Hwnd(), 100);
    CHECK(PumpUntil([&] { return !IsWindowVisible(f.Hwnd()); }, 5000));
    CHECK_MESSAGE(IsWindow(f.Hwnd()), "Alt+F4 hides the panel as its close request does; the program goes on");
    CHECK_FALSE(TakeQuitMessage());
}

TEST_CASE("accessibility: a keyboard-only session opens the tray menu, shows the panel and sets a volume once") {
    PanelFixture f;
    REQUIRE(StartHiddenWithAdapter(f));

    // An icon that never set a notification version is told of Enter, Space, Shift+F10 and the
    // menu key on it as a right click: the button's press, then its release.
    MenuDriver driver({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});  // Language, Adapter options, Show panel
    SendMessageW(f.Hwnd(), WM_TRAYICON_NOTIFY, IDR_TRAYMENU, WM_RBUTTONDOWN);
    SendMessageW(f.Hwnd(), WM_TRAYICON_NOTIFY, IDR_TRAYMENU, WM_RBUTTONUP);
    driver.Finish();
    CHECK(driver.SawMenu());
    CHECK_FALSE(driver.TimedOut());
    PumpDialog(f.Hwnd(), 0);
    REQUIRE(IsWindowVisible(f.Hwnd()));
    REQUIRE(GetFocus() == Control(f, IDC_SLIDER_SPEAKER));

    Type(f.Hwnd(), {VK_TAB, VK_RIGHT, VK_RIGHT});
    PumpDialog(f.Hwnd(), 200);
    CHECK(SendMessageW(Control(f, IDC_SLIDER_MIC), TBM_GETPOS, 0, 0) == 42);
    CHECK_MESSAGE(Narrow(f.Journal()) == "sim: SetVolumes -1 41\nsim: SetVolumes -1 42\n",
                  "each press of a key is one change, sent once");
    wchar_t saved[16] = L"";
    GetPrivateProfileStringW(L"Device", L"iMicVolume", L"", saved, 16, szUserIniPath);
    CHECK(std::wstring(saved) == L"42");

    Type(f.Hwnd(), {VK_F4}, {VK_MENU});
    CHECK(PumpUntil(
        [&] {
            PumpDialog(f.Hwnd(), 0);
            return !IsWindowVisible(f.Hwnd());
        },
        5000));
}

TEST_SUITE_END();
