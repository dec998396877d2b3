// The tray menu's commands as the panel answers them, the end of the user's session, closing
// the panel, and the program's one way out.
#include <doctest/doctest.h>
#include "config/Configuration.h"
#include "i18n/LanguageSelection.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Environment.h"
#include "tests/support/Text.h"

#include <commctrl.h>

#include <string>
#include <vector>

namespace {

// Reads a key of the application section straight from the installation copy named by
// szInstallIniPath. A missing key or file reads as an empty string. Values longer than 259
// characters come back cut, since the buffer holds 260 units.
std::wstring AppValue(const wchar_t* key) {
    wchar_t value[260] = L"";
    GetPrivateProfileStringW(szAppSection, key, L"", value, 260, szInstallIniPath);
    return value;
}

// The order in which the quit path does its visible steps: debugger lines, launches and the
// tray icon's removal as the seam sees them, and the library's stop as soon as its journal
// shows it. Sits in front of the fixture's recorder.
class Timeline {
public:
    // Each callback ends in Add, so the check for the library's stop runs before every recorded
    // event. Only NIM_DELETE is kept of the tray traffic. The quit line is tagged with whether the
    // panel window still exists at that moment, which is how the expected list shows the panel is
    // destroyed before the quit line.
    explicit Timeline(PanelFixture& f) : m_fixture(f) {
        m_tap.onTray = [this](DWORD message, const NOTIFYICONDATAW&) {
            if (message == NIM_DELETE) Add("tray: delete");
        };
        m_tap.onShell = [this](const ShellCall& call) { Add("shell: " + Narrow(call.file)); };
        m_tap.onDebug = [this](const std::wstring& text) {
            std::string line = "debug: " + Narrow(text);
            if (text == debugger_line::kQuit) line += IsWindow(m_fixture.Hwnd()) ? " (panel alive)" : " (panel gone)";
            Add(line);
        };
    }
    // Checks the journal once more, so a stop that shows only after the last seam event still ends
    // up in the list.
    std::vector<std::string> Events() {
        NoteLibraryStop();
        return m_events;
    }

private:
    // The stop is only looked for at each event, so its place in the list is the first event at
    // which the journal holds the line, not the exact moment. m_stopped keeps it to one entry,
    // since the journal keeps the line for good.
    void NoteLibraryStop() {
        if (!m_stopped && Contains(m_fixture.Journal(), L"sim: UninstallTelvarion")) {
            m_stopped = true;
            m_events.push_back("library stopped");
        }
    }
    void Add(const std::string& event) {
        NoteLibraryStop();
        m_events.push_back(event);
    }

    // Held by reference, so a Timeline must not outlive the fixture it was made from.
    PanelFixture& m_fixture;
    SeamTap m_tap;
    std::vector<std::string> m_events;
    bool m_stopped = false;
};

}  // namespace

TEST_CASE("commands: other senders, and ids that are no command, do nothing") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    const std::wstring language = g_szLanguagePath;
    const std::string userIni = ReadFileBytes(szUserIniPath);
    struct Case {
        WPARAM wParam;
        LPARAM id;
    };
    const Case cases[] = {
        {0, ID_TRAY_EXIT},
        {TRAYCMD_MENU + 1, ID_TRAY_EXIT},
        {TRAYCMD_MENU - 1, ID_TRAY_HELP},
        {0x10000 | TRAYCMD_MENU, ID_TRAY_EXIT},  // no part of wParam is ignored
        {TRAYCMD_MENU, 0},                       // the menu was dismissed
        {TRAYCMD_MENU, 100},                     // the last language item (key 99) is shown but does nothing
        {TRAYCMD_MENU, 102},
        {TRAYCMD_MENU, -1},
    };
    // Start-up's own tray, shell and journal traffic is cleared, so each case sees only what its
    // one message caused.
    f.seam.Clear();
    f.ClearJournal();
    for (const Case& c : cases) {
        CAPTURE(c.wParam);
        CAPTURE(c.id);
        SendMessageW(f.Hwnd(), WM_TRAYICON_COMMAND, c.wParam, c.id);
        // Runs anything the message posted, so a delayed reaction would still be caught by the
        // checks below.
        PumpFor(0);
        CHECK(IsWindow(f.Hwnd()));
        CHECK_FALSE(TakeQuitMessage());
        CHECK(f.seam.tray.empty());
        CHECK(f.seam.shell.empty());
        CHECK(f.seam.boxes.empty());
        CHECK(Narrow(f.Journal()) == "");
        CHECK(Narrow(g_szLanguagePath) == Narrow(language));
        CHECK(ReadFileBytes(szUserIniPath) == userIni);
    }
    // Exit sends the panel through its quit path before the fixture is torn down. The same closing
    // call ends each test below.
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("commands: Help and Update open their links hidden, with the panel as owner") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    struct Case {
        LPARAM id;
        const wchar_t* key;
    };
    for (const Case& c : {Case{ID_TRAY_HELP, L"Help"}, Case{ID_TRAY_UPDATE, L"Update"}}) {
        CAPTURE(Narrow(c.key));
        f.seam.Clear();
        f.Command(c.id);
        REQUIRE(f.seam.shell.size() == 1);
        const ShellCall& call = f.seam.shell[0];
        CHECK(call.owner == f.Hwnd());
        CHECK(Narrow(call.verb) == "open");
        // Guards the comparison below: an empty value on both sides would otherwise match.
        REQUIRE_FALSE(AppValue(c.key).empty());
        CHECK(Narrow(call.file) == Narrow(AppValue(c.key)));
        CHECK(Narrow(call.parameters) == "(null)");
        CHECK(Narrow(call.directory) == "(null)");
        CHECK(call.show == SW_HIDE);
    }
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("commands: closing the panel hides it") {
    PanelFixture f;
    REQUIRE(f.Start());
    REQUIRE(IsWindowVisible(f.Hwnd()));
    f.seam.Clear();
    f.ClearJournal();
    // doctest runs the whole test case again for each SUBCASE. Each subcase below therefore starts
    // from a fresh fixture whose panel has just been closed.
    SendMessageW(f.Hwnd(), WM_CLOSE, 0, 0);
    PumpFor(0);

    SUBCASE("and nothing more: the panel stays, the program runs on") {
        CHECK(IsWindow(f.Hwnd()));
        CHECK_FALSE(IsWindowVisible(f.Hwnd()));
        CHECK_FALSE(TakeQuitMessage());
    }
    SUBCASE("the tray icon stays") {
        CHECK(f.seam.CountTray(NIM_DELETE) == 0);
        CHECK(f.panel->TrayIcon().Shown());
    }
    SUBCASE("the library stays and still reports to the panel") {
        CHECK(Narrow(f.Journal()) == "");
        REQUIRE(f.Sim(L"online"));
        // The library's report arrives through the message queue, so messages are pumped until the
        // panel sees it, for up to 3000 ms.
        CHECK(PumpUntil([&] { return f.panel->SkypeOnline(); }, 3000));
    }
    SUBCASE("Configure shows it again, and touches neither the icon nor the shell") {
        f.seam.Clear();
        f.Command(ID_TRAY_CONFIGURE);
        CHECK(IsWindowVisible(f.Hwnd()));
        CHECK(f.seam.tray.empty());
        CHECK(f.seam.shell.empty());
    }
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("commands: Advanced asks the library for its options window") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    f.ClearJournal();
    f.Command(ID_TRAY_ADVANCED);
    CHECK(f.WaitForJournal(L"sim: options", 3000));
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("commands: the program lets the session end") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    // TRUE lets the session end go ahead, rather than holding it up.
    CHECK_MESSAGE(SendMessageW(f.Hwnd(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF) == TRUE,
                  "WM_QUERYENDSESSION is answered TRUE");
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("commands: a session end that was called off changes nothing") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    f.seam.Clear();
    // wParam FALSE marks a session end that was called off after the query.
    SendMessageW(f.Hwnd(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    PumpFor(0);
    CHECK(IsWindow(f.Hwnd()));
    CHECK_FALSE(TakeQuitMessage());
    CHECK(f.seam.tray.empty());
    CHECK_MESSAGE(!Contains(f.Journal(), L"sim: UninstallTelvarion"), "the library keeps running");
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("commands: Exit and the session's end stop the library first, then remove the panel and quit") {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    const Case cases[] = {
        {"Exit", WM_TRAYICON_COMMAND, TRAYCMD_MENU, ID_TRAY_EXIT},
        {"session end", WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF)},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        // Each case gets its own fixture, since the quit destroys the panel.
        PanelFixture f;
        REQUIRE(f.StartHidden());
        const HWND panel = f.Hwnd();
        f.seam.Clear();
        f.ClearJournal();
        std::vector<std::string> events;
        {
            Timeline timeline(f);
            SendMessageW(panel, c.message, c.wParam, c.lParam);
            events = timeline.Events();
        }
        // The library is stopped first, then the icon is removed, then the panel is destroyed
        // before the quit line is written.
        const std::vector<std::string> expected = {"debug: " + Narrow(debugger_line::kStoppingLibrary),
                                                   "library stopped", "tray: delete",
                                                   "debug: " + Narrow(debugger_line::kQuit) + " (panel gone)"};
        CHECK(events == expected);
        CHECK(TakeQuitMessage());
        CHECK_FALSE(IsWindow(panel));
        CHECK(f.seam.shell.empty());
        CHECK(f.seam.CountTray(NIM_DELETE) == 1);
        // The tray icon object's own destruction finds the icon gone already.
        f.panel.reset();
        CHECK(f.seam.CountTray(NIM_DELETE) == 1);
    }
}

TEST_CASE("commands: a library that fails to start") {
    PanelFixture f;
    {
        // The variable is set only while the panel starts, so only the library's start is made to
        // fail.
        ScopedEnvironment failing(L"TELVARION_SIM_FAIL_INSTALL", L"1");
        REQUIRE(f.StartHidden());
    }

    SUBCASE("is reported once, and never told the language") {
        REQUIRE(f.seam.boxes.size() == 1);
        CHECK(Narrow(f.seam.boxes[0].text) == "InstallTelvarion Failed");
        CHECK(f.seam.boxes[0].type == MB_OK);
        CHECK(f.panel->LibraryWindow() == nullptr);
        CHECK_FALSE(Contains(f.Journal(), L"sim: language"));
    }
    SUBCASE("leaves the rest of the initialisation to run: sliders set up, the status shown") {
        const HWND speaker = GetDlgItem(f.Hwnd(), IDC_SLIDER_SPEAKER);
        CHECK(SendMessageW(speaker, TBM_GETRANGEMAX, 0, 0) == 100);
        // A range up to 100 and a position of 50 show the sliders were still set up after the
        // failed start.
        CHECK(SendMessageW(speaker, TBM_GETPOS, 0, 0) == 50);
        CHECK(f.panel->TrayIcon().Shown());
    }
    SUBCASE("leaves Advanced nobody to ask, and it asks nobody else either") {
        f.Command(ID_TRAY_ADVANCED);
        MSG msg;
        // PeekMessage with no window looks at every window of this thread, so no options message
        // was posted anywhere here.
        CHECK_FALSE(PeekMessageW(&msg, nullptr, WM_DEVLIB_POPUP_OPTIONS, WM_DEVLIB_POPUP_OPTIONS, PM_REMOVE));
    }
    SUBCASE("still lets Exit end the program") {
        f.Command(ID_TRAY_EXIT);
        CHECK(TakeQuitMessage());
    }
    // Exit is sent only if the subcase has not already ended the panel.
    if (IsWindow(f.Hwnd())) f.Command(ID_TRAY_EXIT);
}
