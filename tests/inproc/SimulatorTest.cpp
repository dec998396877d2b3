// The device library simulator, loaded from this executable's folder the way the program loads
// the adapter maker's library, and driven through each of its channels.
#include <doctest/doctest.h>
#include "resources/ids.h"
#include "device/DeviceLibraryContract.h"
#include "simulator/SimulatorControl.h"
#include "tests/support/Debuggee.h"
#include "tests/support/Environment.h"
#include "tests/support/Pump.h"
#include "tests/support/TempDir.h"
#include "tests/support/Text.h"
#include "tests/support/Ui.h"

#include <windows.h>
#include <commctrl.h>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lower-case hex with no prefix or padding; for example, 0x1A2B becomes "1a2b". It builds the
// simulator title the tests expect for this process id.
std::wstring Hex(unsigned long value) {
    wchar_t text[16];
    swprintf(text, 16, L"%lx", value);
    return text;
}

// GetProcAddress's result as the operation's own type; through void* because the two function
// types have nothing in common.
template <class Fn>
Fn Bind(HMODULE module, LPCSTR nameOrOrdinal) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, nameOrOrdinal)));
}

template <class Fn>
bool Bound(Fn fn) {
    // Works for any function pointer type, so every lookup result can be checked the same way.
    return fn != nullptr;
}

bool Exported(HMODULE module, LPCSTR nameOrOrdinal) { return GetProcAddress(module, nameOrOrdinal) != nullptr; }

// The program's panel as far as the library can tell: a window that receives its reports.
class Panel {
public:
    // One report as the panel received it. The tick is GetTickCount at arrival, which lets the
    // script test measure the gaps made by wait.
    struct Report {
        UINT message;
        WPARAM wp;
        DWORD tick;
    };

    Panel() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"SimulatorTestPanel";
        RegisterClassW(&wc);  // a second test finds it registered already
        // A message-only window receives sent and posted messages but is never shown. The library
        // only needs its handle to report to.
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        REQUIRE(m_hwnd);
        // The instance pointer is stored only after creation, so Proc sees null for messages sent
        // during CreateWindowExW; that is why it checks self.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Panel() { DestroyWindow(m_hwnd); }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    HWND Hwnd() const { return m_hwnd; }
    std::vector<Report>& Reports() { return m_reports; }
    // Pumps this thread's messages until at least count reports have arrived, and returns false on
    // timeout. Reports beyond count are kept.
    bool WaitFor(size_t count, DWORD timeoutMs = 3000) {
        return PumpUntil([&] { return m_reports.size() >= count; }, timeoutMs);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<Panel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        // Only messages from WM_DEVLIB_SKYPE_ONLINE through WM_DEVLIB_ONHOOK are recorded.
        // Everything else, creation messages included, goes to the default procedure alone.
        if (self && msg >= WM_DEVLIB_SKYPE_ONLINE && msg <= WM_DEVLIB_ONHOOK)
            self->m_reports.push_back({msg, wp, GetTickCount()});
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    HWND m_hwnd = nullptr;
    std::vector<Report> m_reports;
};

// The library for one test: loaded by full path, uninstalled and freed at the end, with an
// empty journal at the start.
class Simulator {
public:
    Simulator() {
        // Loading by full path from the test executable's folder means no other copy on the search
        // path can be picked up.
        m_module = LoadLibraryW((TestExeDir() + L"\\Telvarion.dll").c_str());
        REQUIRE_MESSAGE(m_module, "Telvarion.dll is expected beside the test executable");
        // The four operations are found through the same helper with each operation's own type.
        // The three simulator controls are looked up by name.
        install = FindDeviceOperation<InstallTelvarionOperation>(m_module);
        uninstall = FindDeviceOperation<UninstallTelvarionOperation>(m_module);
        getVolumes = FindDeviceOperation<GetVolumesOperation>(m_module);
        setVolumes = FindDeviceOperation<SetVolumesOperation>(m_module);
        command = Bind<TelvarionSimCommandFn>(m_module, "TelvarionSimCommand");
        journal = Bind<TelvarionSimJournalFn>(m_module, "TelvarionSimJournal");
        clearJournal = Bind<TelvarionSimClearJournalFn>(m_module, "TelvarionSimClearJournal");
        REQUIRE(Bound(install));
        REQUIRE(Bound(uninstall));
        REQUIRE(Bound(getVolumes));
        REQUIRE(Bound(setVolumes));
        REQUIRE(Bound(command));
        REQUIRE(Bound(journal));
        REQUIRE(Bound(clearJournal));
        // Each test starts from an empty journal, so its expected journal text begins with this
        // test's own calls.
        clearJournal();
    }
    ~Simulator() {
        // Uninstalls only when the last Install returned a window and no Uninstall followed it; a
        // failed installation is not undone.
        if (m_window) uninstall();
        FreeLibrary(m_module);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    HMODULE Module() const { return m_module; }
    // The returned window is kept so the destructor knows whether to uninstall; null means
    // installation failed.
    HWND Install(HWND panel) { return m_window = install(panel); }
    void Uninstall() {
        uninstall();
        m_window = nullptr;
    }
    bool Command(const wchar_t* text) { return command(text) != 0; }
    std::string Journal() const {
        // The first call, with no buffer, returns the journal's length in units; one more unit
        // makes room for the terminator.
        std::vector<wchar_t> text(journal(nullptr, 0) + 1);
        journal(text.data(), static_cast<int>(text.size()));
        return Narrow(text.data());
    }

    InstallTelvarionFn install = nullptr;
    UninstallTelvarionFn uninstall = nullptr;
    GetVolumesFn getVolumes = nullptr;
    SetVolumesFn setVolumes = nullptr;
    TelvarionSimCommandFn command = nullptr;
    TelvarionSimJournalFn journal = nullptr;
    TelvarionSimClearJournalFn clearJournal = nullptr;

private:
    HMODULE m_module = nullptr;
    HWND m_window = nullptr;
};

std::string TextOf(HWND hwnd) { return Narrow(WindowText(hwnd)); }

// How a test in another process finds the simulator: its class, owned by the given process.
HWND FindSimulatorOf(DWORD processId) {
    // Returns the first of the process's windows with that class, or null when it has none, as
    // after uninstallation.
    const std::vector<HWND> found = WindowsOfProcess(processId, L"TelvarionSimulator");
    return found.empty() ? nullptr : found.front();
}

BOOL CALLBACK CollectOptions(HWND hwnd, LPARAM lp) {
    // EnumThreadWindows visits only the thread's top-level windows, so the options window is
    // looked for as a top-level window of the thread that installed the simulator.
    if (ClassNameOf(hwnd) == L"TelvarionSimulatorOptions") reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> OptionsWindows() {
    std::vector<HWND> found;
    EnumThreadWindows(GetCurrentThreadId(), CollectOptions, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct PrefixSearch {
    const std::wstring* prefix;
    HWND found;
};

BOOL CALLBACK MatchPrefix(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<PrefixSearch*>(lp);
    // compare(0, n, prefix) checks the first n units, so a window whose text is shorter or differs
    // there is skipped and the enumeration goes on.
    if (WindowText(hwnd).compare(0, search->prefix->size(), *search->prefix) != 0) return TRUE;
    search->found = hwnd;
    // Returning FALSE stops EnumChildWindows at the first match.
    return FALSE;
}

HWND ChildWithTextPrefix(HWND parent, const std::wstring& prefix) {
    PrefixSearch search = {&prefix, nullptr};
    // EnumChildWindows also visits the children of children, so a label inside a group is found as
    // well.
    EnumChildWindows(parent, MatchPrefix, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

TEST_SUITE_BEGIN("simulator");

TEST_CASE("simulator: the two operations are exported by name and the volume ones by ordinal only") {
    Simulator sim;
    const HMODULE m = sim.Module();
    CHECK(Exported(m, "InstallTelvarion"));
    CHECK(Exported(m, "UninstallTelvarion"));
    // MAKEINTRESOURCEA puts the number in the low word, which GetProcAddress treats as an ordinal
    // rather than a name.
    CHECK(Exported(m, MAKEINTRESOURCEA(5)));
    CHECK(Exported(m, MAKEINTRESOURCEA(6)));
    // The two ordinals must be different entries, or the program's two volume calls would reach
    // the same function.
    CHECK((GetProcAddress(m, MAKEINTRESOURCEA(5)) != GetProcAddress(m, MAKEINTRESOURCEA(6))));
    // Each of these spellings must resolve to nothing; the program reaches the volume calls by
    // ordinal alone.
    const char* absent[] = {"GetVolumes", "SetVolumes", "_InstallTelvarion@4", "InstallTelvarion@4",
                            "_UninstallTelvarion@0"};
    for (const char* name : absent) {
        CAPTURE(name);
        CHECK_MESSAGE(!Exported(m, name), "exported by a name the program never uses");
    }
}

TEST_CASE("simulator: installation makes a hidden top-level window on the calling thread") {
    Simulator sim;
    Panel panel;
    const HWND window = sim.Install(panel.Hwnd());
    REQUIRE(window);
    // The id is printed with %lx, so a process id of 4660 gives a title ending in "1234".
    const std::wstring title = L"Telvarion simulator " + Hex(GetCurrentProcessId());

    SUBCASE("a hidden top-level window of this thread") {
        DWORD pid = 0;
        // GetWindowThreadProcessId returns the thread and writes the process id, so both are
        // compared with the caller's.
        CHECK(GetWindowThreadProcessId(window, &pid) == GetCurrentThreadId());
        CHECK(pid == GetCurrentProcessId());
        CHECK_FALSE(IsWindowVisible(window));
        // The parent of a top-level window is the desktop window, which tells it apart from a
        // child window.
        CHECK(GetAncestor(window, GA_PARENT) == GetDesktopWindow());
    }
    SUBCASE("found by its class and title, and by its class and process") {
        CHECK(TextOf(window) == Narrow(title));
        CHECK(FindWindowW(L"TelvarionSimulator", title.c_str()) == window);
        CHECK(FindSimulatorOf(GetCurrentProcessId()) == window);
    }
    SUBCASE("gone again after uninstallation, both calls journaled") {
        // Uninstall clears m_window, so the destructor does not uninstall a second time.
        sim.Uninstall();
        CHECK_FALSE(IsWindow(window));
        CHECK(FindSimulatorOf(GetCurrentProcessId()) == nullptr);
        CHECK(sim.Journal() == "sim: InstallTelvarion\nsim: UninstallTelvarion\n");
    }
}

TEST_CASE("simulator: installation fails only when TELVARION_SIM_FAIL_INSTALL is exactly 1") {
    struct Case {
        const wchar_t* value;
        bool fails;
    };
    // Only "1" fails. "0", "11", an empty value and an unset variable all install, so the value is
    // compared whole.
    const Case cases[] = {{L"1", true}, {L"0", false}, {L"11", false}, {L"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        const std::string value = c.value ? Narrow(c.value) : "(unset)";
        CAPTURE(value);
        // Declared first in the pass, it is destroyed after sim and panel, so the simulator is
        // torn down while the variable still holds its value.
        ScopedEnvironment failing(L"TELVARION_SIM_FAIL_INSTALL", c.value);
        Simulator sim;
        Panel panel;
        const HWND window = sim.Install(panel.Hwnd());
        CHECK((window == nullptr) == c.fails);
        CHECK((FindSimulatorOf(GetCurrentProcessId()) == nullptr) == c.fails);
        // Each pass builds a fresh simulator, which clears the journal, so exactly the one install
        // call is there whether it failed or not.
        CHECK(sim.Journal() == "sim: InstallTelvarion\n");
    }
}

TEST_CASE("simulator: each command reports to the panel with its message and wParam") {
    struct Case {
        const wchar_t* text;
        UINT message;
        WPARAM wp;
    };
    // Command words match regardless of case. A bare arrive reports 0x0200. The number is read as
    // hex after 0x or 0X and as decimal otherwise, so 1392 gives 0x0570.
    const Case cases[] = {
        {L"online", WM_DEVLIB_SKYPE_ONLINE, 0},
        {L"offline", WM_DEVLIB_SKYPE_OFFLINE, 0},
        {L"arrive", WM_DEVLIB_DEVICE_ARRIVED, 0x0200},
        {L"ARRIVE 0x0540", WM_DEVLIB_DEVICE_ARRIVED, 0x0540},
        {L"arrive 0X56f", WM_DEVLIB_DEVICE_ARRIVED, 0x056F},
        {L"arrive 1392", WM_DEVLIB_DEVICE_ARRIVED, 0x0570},
        {L"arrive 0x10540", WM_DEVLIB_DEVICE_ARRIVED, 0x10540},  // high bits reach the program as given
        {L"Remove", WM_DEVLIB_DEVICE_REMOVED, 0},
        {L"offhook", WM_DEVLIB_OFFHOOK, 0},
        {L"onhook", WM_DEVLIB_ONHOOK, 0},
    };
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    for (const Case& c : cases) {
        const std::string command = Narrow(c.text);
        CAPTURE(command);
        // Cleared for each case so that index 0 is that case's own report.
        panel.Reports().clear();
        CHECK(sim.Command(c.text));
        REQUIRE(panel.WaitFor(1));
        PumpFor(30);  // a second report would have arrived by now
        REQUIRE_MESSAGE(panel.Reports().size() == 1, "one report per command");
        CHECK(panel.Reports()[0].message == c.message);
        CHECK(panel.Reports()[0].wp == c.wp);
    }
}

TEST_CASE("simulator: a volume change is left for the program to poll, not reported") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    // A volumes command only changes the levels; PumpFor gives a report that must not come 100 ms
    // to appear.
    CHECK(sim.Command(L"volumes 10 20"));
    PumpFor(100);
    CHECK_MESSAGE(panel.Reports().empty(), "a volume change is polled by the program, not reported");
}

TEST_CASE(
    "simulator: one text carries several commands, parted by semicolons and line ends, blanks around them ignored") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    // Leading and trailing blanks, CRLF, a bare LF and the empty piece between two semicolons are
    // all skipped, which leaves three commands that report in order.
    CHECK(sim.Command(L" online ;arrive 0x300\r\n\n offhook;; "));
    REQUIRE(panel.WaitFor(3));
    CHECK(panel.Reports()[0].message == WM_DEVLIB_SKYPE_ONLINE);
    CHECK(panel.Reports()[1].message == WM_DEVLIB_DEVICE_ARRIVED);
    CHECK(panel.Reports()[1].wp == 0x300);
    CHECK(panel.Reports()[2].message == WM_DEVLIB_OFFHOOK);
}

TEST_CASE("simulator: nothing reaches the panel before installation or after uninstallation") {
    Simulator sim;
    Panel panel;
    // Without an installation these commands still succeed; there is just no panel to report to.
    CHECK(sim.Command(L"online; arrive; offhook"));
    REQUIRE(sim.Install(panel.Hwnd()));
    sim.Uninstall();
    CHECK(sim.Command(L"offline; remove; onhook; arrive 0x0300"));
    // 150 ms gives any late posted report time to arrive before the check.
    PumpFor(150);
    CHECK(panel.Reports().empty());
}

namespace {
// Each entry is wrong in one way: an unknown word, a malformed number, one beyond 32 bits, too
// many or too few arguments, or wait outside a script. A volume of -1 is valid (not available),
// but -2 and 101 are not.
const wchar_t* const kBadCommands[] = {
    L"dance",         L"arrive 0xZZ",  L"arrive -1", L"arrive 0x100000000", L"arrive 1 2", L"arrive 0x",
    L"volumes 101 5", L"volumes 5 -2", L"volumes 5", L"volumes a b",        L"online now",
    L"wait 10",  // only a script can wait
};
}  // namespace

TEST_CASE("simulator: a bad command fails and is journaled as an error") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    for (const wchar_t* text : kBadCommands) {
        const std::string command = Narrow(text);
        CAPTURE(command);
        // Cleared for each command so the journal holds only that command's line.
        sim.clearJournal();
        CHECK_FALSE(sim.Command(text));
        CHECK(sim.Journal() == "sim: error " + command + "\n");
    }
}

TEST_CASE("simulator: a bad command changes nothing") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    // The results are ignored here; only the effect on the model is checked.
    for (const wchar_t* text : kBadCommands) sim.Command(text);
    int speaker = -1, mic = -1;
    // GetVolumes writes nothing without an adapter, so a preset of -1 that survives shows that no
    // bad command made an adapter arrive.
    sim.getVolumes(&speaker, &mic);
    CHECK_MESSAGE(speaker == -1, "no adapter arrived from a bad command");
    PumpFor(50);
    CHECK_MESSAGE(panel.Reports().empty(), "no report came from a bad command");
}

TEST_CASE("simulator: the good commands around a bad one run, and all are journaled in order") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    sim.clearJournal();
    // The whole call fails because one piece failed, yet the pieces around it still run. The
    // journal keeps each piece's case and collapses inner blanks to one space, so "  DANCE  now "
    // becomes "DANCE now".
    CHECK_FALSE(sim.Command(L"online;  DANCE  now ;\tArRiVe   0x0300 "));
    CHECK(sim.Journal() == "sim: command online\nsim: error DANCE now\nsim: command ArRiVe 0x0300\n");
    REQUIRE(panel.WaitFor(2));
    // Index 1, because the online report comes first.
    CHECK(panel.Reports()[1].wp == 0x0300);
}

TEST_CASE("simulator: GetVolumes and SetVolumes follow the adapter") {
    struct Case {
        const char* what;
        const wchar_t* setup;
        bool callSet;
        int setSpeaker, setMic;
        const wchar_t* after;          // commands after SetVolumes
        int presetSpeaker, presetMic;  // what the caller's variables hold before GetVolumes
        int speaker, mic;              // what they hold afterwards
    };
    // In SetVolumes, -1 leaves that level as it is, and other values are clamped to 0..100.
    // Without an adapter, SetVolumes is dropped and GetVolumes writes nothing. Levels survive a
    // removal and a new arrival. A device-side -1 marks a level as not available: GetVolumes then
    // leaves the caller's variable alone and SetVolumes cannot change it.
    const Case cases[] = {
        {"no adapter writes nothing", L"", false, 0, 0, L"", -1, -1, -1, -1},
        {"no adapter leaves any preset", L"", false, 0, 0, L"", 7, 8, 7, 8},
        {"an adapter starts at 50", L"arrive", false, 0, 0, L"", -1, -1, 50, 50},
        {"both applied", L"arrive", true, 30, 70, L"", -1, -1, 30, 70},
        {"-1 keeps the speaker", L"arrive", true, -1, 70, L"", -1, -1, 50, 70},
        {"-1 keeps the microphone", L"arrive", true, 30, -1, L"", -1, -1, 30, 50},
        {"-1 twice changes nothing", L"arrive", true, -1, -1, L"", -1, -1, 50, 50},
        {"clamped to 0..100", L"arrive", true, 150, -20, L"", -1, -1, 100, 0},
        {"clamped at the edges", L"arrive", true, 101, -2, L"", -1, -1, 100, 0},
        {"the range's ends themselves", L"arrive", true, 0, 100, L"", -1, -1, 0, 100},
        {"nothing without an adapter", L"arrive; remove", true, 10, 20, L"", -1, -1, -1, -1},
        {"ignored without an adapter", L"arrive; remove", true, 10, 20, L"arrive", -1, -1, 50, 50},
        {"kept across a removal", L"arrive", true, 10, 20, L"remove; arrive 0x0300", -1, -1, 10, 20},
        {"device-side change", L"arrive; volumes 0 100", false, 0, 0, L"", -1, -1, 0, 100},
        {"speaker not available", L"arrive; volumes -1 40", false, 0, 0, L"", -1, -1, -1, 40},
        {"not available stays so", L"arrive; volumes -1 40", true, 10, 10, L"", 9, -1, 9, 10},
        {"neither available", L"arrive; volumes -1 -1", true, 10, 10, L"", 5, 6, 5, 6},
        {"available again", L"arrive; volumes -1 -1", true, 10, 10, L"volumes 30 -1", -1, -1, 30, -1},
    };
    Simulator sim;
    Panel panel;
    for (const Case& c : cases) {
        const std::string what = c.what;
        CAPTURE(what);
        REQUIRE(sim.Install(panel.Hwnd()));  // each installation starts from the start state
        // An empty setup or after text counts as nothing to do and succeeds.
        CHECK(sim.Command(c.setup));
        if (c.callSet) sim.setVolumes(c.setSpeaker, c.setMic);
        CHECK(sim.Command(c.after));
        int speaker = c.presetSpeaker, mic = c.presetMic;
        sim.clearJournal();
        sim.getVolumes(&speaker, &mic);
        CHECK(speaker == c.speaker);
        CHECK(mic == c.mic);
        // Uninstalled in each pass so the next Install starts from the start state.
        sim.Uninstall();
    }
}

TEST_CASE("simulator: the program's volume calls are journaled with what they carried and returned") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    int speaker = 5, mic = 6;
    // With no adapter the journal shows -1 -1 although the variables held 5 and 6, so it records
    // what was reported, not what the caller passed.
    sim.getVolumes(&speaker, &mic);
    CHECK(sim.Command(L"arrive; volumes 20 -1"));
    // The journal keeps the requested 150. The later GetVolumes shows the clamped 100 and -1 for
    // the microphone, which the device marked not available.
    sim.setVolumes(150, 30);
    speaker = mic = -1;
    sim.getVolumes(&speaker, &mic);
    CHECK(sim.Journal() ==
          "sim: InstallTelvarion\n"
          "sim: GetVolumes -1 -1\n"
          "sim: command arrive\n"
          "sim: command volumes 20 -1\n"
          "sim: SetVolumes 150 30\n"
          "sim: GetVolumes 100 -1\n");
}

TEST_CASE("simulator: the journal keeps its latest whole lines") {
    Simulator sim;
    std::wstring many;
    // Each piece makes a journal line of 25 to 27 characters, so 4000 of them, about 100,000
    // characters, overflow the journal many times.
    for (int i = 0; i < 4000; ++i) many += L"volumes " + std::to_wstring(i % 101) + L" 7;";
    CHECK(sim.Command(many.c_str()));
    CHECK(sim.Command(L"onhook"));
    const std::string journal = sim.Journal();
    CHECK(journal.size() <= 64 * 1024 / 2);
    // The kept part must lie between 16,384 and 32,768 characters.
    CHECK(journal.size() > 16 * 1024);
    CHECK_MESSAGE(journal.compare(0, 21, "sim: command volumes ") == 0, "the journal is cut at a line's start");
    // "sim: command onhook\n" has 20 characters, so a distance of 20 from its last occurrence to
    // the end means nothing follows it.
    CHECK_MESSAGE(journal.size() - journal.rfind("sim: command onhook\n") == 20, "the latest line is kept last");
}

TEST_CASE("simulator: the journal copies into a bounded buffer and always tells its whole length") {
    Simulator sim;
    sim.Command(L"online");
    const int length = static_cast<int>(std::string("sim: command online\n").size());
    wchar_t small[8];
    wmemset(small, L'#', 8);
    // Six units hold five characters and a terminator, "sim: ", while the return value is still
    // the whole length of 20.
    CHECK(sim.journal(small, 6) == length);
    CHECK(Narrow(small) == "sim: ");
    CHECK_MESSAGE(small[6] == L'#', "nothing is written past the six units given");
    CHECK(sim.journal(nullptr, 0) == length);
    // With zero units, not even a terminator is written, so small[0] still holds the 's' from the
    // first copy.
    CHECK(sim.journal(small, 0) == length);
    CHECK_MESSAGE(small[0] == L's', "a buffer of no units is left alone");
}

TEST_CASE("simulator: the language file's path is recorded, bounded to 260 units, and journaled") {
    Simulator sim;
    Panel panel;
    const HWND window = sim.Install(panel.Hwnd());
    REQUIRE(window);
    const std::wstring shortPath = L"C:\\Program Files\\Telvarion\\Language\\Deutsch.ini";
    // The path goes by pointer in wParam; SendMessageW runs the handler on this same thread before
    // returning, so the string is still alive.
    SendMessageW(window, WM_DEVLIB_LANGUAGE_FILE, reinterpret_cast<WPARAM>(shortPath.c_str()), 0);
    std::wstring longPath = L"C:\\";
    while (longPath.size() < 400) longPath += L"abcdefghij\\";
    longPath += L"English.ini";
    SendMessageW(window, WM_DEVLIB_LANGUAGE_FILE, reinterpret_cast<WPARAM>(longPath.c_str()), 0);
    CHECK(sim.Journal() ==
          "sim: InstallTelvarion\n"
          "sim: language " +
              Narrow(shortPath) +
              "\n"
              "sim: language " +
              Narrow(longPath.substr(0, 259)) + "\n");
}

TEST_CASE("simulator: the options window") {
    Simulator sim;
    Panel panel;
    // Before installation the options command fails, since there is no simulator window to own the
    // options window.
    CHECK_FALSE_MESSAGE(sim.Command(L"options"), "there is no options window before installation");
    const HWND window = sim.Install(panel.Hwnd());
    REQUIRE(window);
    const wchar_t* language = L"C:\\Telvarion\\Language\\Deutsch.ini";
    SendMessageW(window, WM_DEVLIB_LANGUAGE_FILE, reinterpret_cast<WPARAM>(language), 0);
    sim.clearJournal();
    PostMessageW(window, WM_DEVLIB_POPUP_OPTIONS, 0, 0);
    // Asked for twice by posted messages, then a third time by command below, yet only one window
    // may result.
    PostMessageW(window, WM_DEVLIB_POPUP_OPTIONS, 0, 0);
    PumpFor(200);
    REQUIRE(OptionsWindows().size() == 1);
    CHECK(sim.Command(L"options"));
    REQUIRE(OptionsWindows().size() == 1);
    const HWND options = OptionsWindows()[0];

    const HWND online = FindWindowExW(options, nullptr, L"Button", L"Skype online");
    const HWND adapter = FindWindowExW(options, nullptr, L"Button", L"Adapter connected");
    const HWND offHook = FindWindowExW(options, nullptr, L"Button", L"Handset off hook");
    const HWND version = FindWindowExW(options, nullptr, L"Edit", nullptr);
    const HWND speaker = FindWindowExW(options, nullptr, TRACKBAR_CLASSW, nullptr);
    // Searching after the speaker trackbar returns the next trackbar in the child order, which is
    // the microphone's.
    const HWND mic = FindWindowExW(options, speaker, TRACKBAR_CLASSW, nullptr);
    REQUIRE(online);
    REQUIRE(adapter);
    REQUIRE(offHook);
    REQUIRE(version);
    REQUIRE(speaker);
    REQUIRE(mic);
    REQUIRE(FindWindowExW(options, nullptr, L"Button", L"Close"));

    SUBCASE("opens once, as a visible tool window, however often it is asked for") {
        CHECK(IsWindowVisible(options));
        CHECK((GetWindowLongW(options, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0);
        // Posted requests are journaled as "sim: options"; the text command as "sim: command
        // options".
        CHECK(sim.Journal() == "sim: options\nsim: options\nsim: command options\n");
    }
    SUBCASE("shows the language file the program named last") {
        // The label's text is the prefix followed by the path, so it is found by prefix among all
        // descendants.
        const HWND label = ChildWithTextPrefix(options, L"Language file: ");
        REQUIRE(label);
        CHECK_MESSAGE(TextOf(label) == "Language file: " + Narrow(language), "the path the program named last");
    }
    SUBCASE("reflects the model") {
        CHECK(SendMessageW(adapter, BM_GETCHECK, 0, 0) == BST_UNCHECKED);
        // With no adapter connected, the speaker trackbar starts disabled.
        CHECK_FALSE(IsWindowEnabled(speaker));
        CHECK(sim.Command(L"online; arrive 0x0345; volumes 20 -1"));
        CHECK(SendMessageW(online, BM_GETCHECK, 0, 0) == BST_CHECKED);
        CHECK(SendMessageW(adapter, BM_GETCHECK, 0, 0) == BST_CHECKED);
        CHECK(SendMessageW(offHook, BM_GETCHECK, 0, 0) == BST_UNCHECKED);
        // The edit shows the adapter's version as hex without a prefix: arrive 0x0345 shows
        // "0345".
        CHECK(TextOf(version) == "0345");
        CHECK(IsWindowEnabled(speaker));
        CHECK(SendMessageW(speaker, TBM_GETPOS, 0, 0) == 20);
        CHECK_FALSE_MESSAGE(IsWindowEnabled(mic), "a volume the adapter lacks cannot be turned");
        // A SetVolumes from the program moves the trackbar too, so the window follows the model
        // whichever side changes it.
        sim.setVolumes(33, -1);
        CHECK(SendMessageW(speaker, TBM_GETPOS, 0, 0) == 33);
    }
    SUBCASE("its controls run the same commands") {
        CHECK(sim.Command(L"online; arrive 0x0345; volumes 20 -1"));
        REQUIRE(panel.WaitFor(2));
        panel.Reports().clear();
        sim.clearJournal();
        // Each click toggles its box and runs the matching command: unticking online gives
        // offline, ticking off hook gives offhook, and unticking the adapter gives remove. The
        // second adapter click plugs in with the version typed into the edit.
        SendMessageW(online, BM_CLICK, 0, 0);
        SendMessageW(offHook, BM_CLICK, 0, 0);
        SendMessageW(adapter, BM_CLICK, 0, 0);
        SetWindowTextW(version, L"0x0412");
        SendMessageW(adapter, BM_CLICK, 0, 0);
        CHECK(sim.Command(L"volumes 20 40"));
        SendMessageW(mic, TBM_SETPOS, TRUE, 66);  // as the trackbar does when dragged
        // This is the notification the trackbar sends its parent; the window answers with a
        // volumes command that keeps the speaker at 20.
        SendMessageW(options, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 66), reinterpret_cast<LPARAM>(mic));
        CHECK(sim.Journal() ==
              "sim: command offline\nsim: command offhook\nsim: command remove\n"
              "sim: command arrive 0x0412\nsim: command volumes 20 40\nsim: command volumes 20 66\n");
        // Four reports, not six, because volume commands report nothing.
        REQUIRE(panel.WaitFor(4));
        CHECK(panel.Reports()[0].message == WM_DEVLIB_SKYPE_OFFLINE);
        CHECK(panel.Reports()[1].message == WM_DEVLIB_OFFHOOK);
        CHECK(panel.Reports()[2].message == WM_DEVLIB_DEVICE_REMOVED);
        CHECK(panel.Reports()[3].message == WM_DEVLIB_DEVICE_ARRIVED);
        CHECK(panel.Reports()[3].wp == 0x0412);
        int speakerVolume = -1, micVolume = -1;
        sim.getVolumes(&speakerVolume, &micVolume);
        CHECK(speakerVolume == 20);
        CHECK(micVolume == 66);
    }
    SUBCASE("a version that is no number plugs nothing in") {
        CHECK(sim.Command(L"arrive 0x0345"));
        SendMessageW(adapter, BM_CLICK, 0, 0);
        SetWindowTextW(version, L"XYZ");
        // With "XYZ" in the version box this click plugs nothing in.
        SendMessageW(adapter, BM_CLICK, 0, 0);
        CHECK_MESSAGE(SendMessageW(adapter, BM_GETCHECK, 0, 0) == BST_UNCHECKED,
                      "the box says no adapter is connected");
    }
    SUBCASE("Close closes it; asked for again, it opens again; it goes with the simulator") {
        SendMessageW(FindWindowExW(options, nullptr, L"Button", L"Close"), BM_CLICK, 0, 0);
        CHECK_FALSE(IsWindow(options));
        PostMessageW(window, WM_DEVLIB_POPUP_OPTIONS, 0, 0);
        // The request is posted, so the window opens only once this thread pumps.
        REQUIRE(PumpUntil([] { return OptionsWindows().size() == 1; }, 3000));
        sim.Uninstall();
        CHECK_MESSAGE(OptionsWindows().empty(), "the options window goes with the simulator");
    }
}

TEST_CASE("simulator: WM_COPYDATA carries commands to the window found by class and process id") {
    Simulator sim;
    Panel panel;
    REQUIRE(sim.Install(panel.Hwnd()));
    struct Case {
        const char* what;
        ULONG_PTR channel;
        const wchar_t* text;
        int units;  // sent, terminator included where the text has one
        LRESULT result;
        UINT report;  // 0: none
    };
    // Channel 0x5449 is accepted and any other is refused with FALSE. cbData, not the terminator,
    // bounds the text, so 6 units of "removeXYZ" give "remove". A text that mixes a good and a bad
    // command runs the good one and still returns FALSE.
    const Case cases[] = {
        {"commands run", 0x5449, L"online", 7, TRUE, WM_DEVLIB_SKYPE_ONLINE},
        {"a bad one fails the whole", 0x5449, L"offhook; dance", 15, FALSE, WM_DEVLIB_OFFHOOK},
        {"another channel is refused", 0x1234, L"offline", 8, FALSE, 0},
        {"cbData bounds the text", 0x5449, L"removeXYZ", 6, TRUE, WM_DEVLIB_DEVICE_REMOVED},
        {"empty text is nothing to do", 0x5449, L"", 0, TRUE, 0},
    };
    for (const Case& c : cases) {
        const std::string what = c.what;
        CAPTURE(what);
        panel.Reports().clear();
        // Sent from another thread, which finds the window as another process would.
        LRESULT result = -1;
        bool done = false;
        // SendMessageW from another thread waits until this thread handles the message, so the
        // main thread must pump while waiting; joining first would never return.
        std::thread sender([&] {
            COPYDATASTRUCT data = {c.channel, static_cast<DWORD>(c.units * sizeof(wchar_t)),
                                   const_cast<wchar_t*>(c.text)};
            const HWND target = FindSimulatorOf(GetCurrentProcessId());
            if (target) result = SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
            done = true;
        });
        PumpUntil([&] { return done; }, 3000);
        sender.join();
        CHECK(result == c.result);
        // The reports are posted to the panel, so 50 ms of pumping lets them arrive before they
        // are counted.
        PumpFor(50);
        if (c.report) {
            REQUIRE(panel.Reports().size() == 1);
            CHECK(panel.Reports()[0].message == c.report);
        } else {
            CHECK(panel.Reports().empty());
        }
    }
}

TEST_CASE("simulator: the start-up script runs after installation, in order, paced by wait") {
    Panel panel;
    ScopedEnvironment script(L"TELVARION_SIM_SCRIPT",
                             L"online; wait 200\narrive 0x0300; WAIT 100; remove; bogus\r\noffhook");
    Simulator sim;
    REQUIRE(sim.Install(panel.Hwnd()));
    CHECK_MESSAGE(sim.Journal() == "sim: InstallTelvarion\n", "the script waits for the caller's message loop");
    // Four reports for six steps, because the waits report nothing; 5000 ms leaves room for the
    // 300 ms of waits.
    REQUIRE(panel.WaitFor(4, 5000));
    const auto& r = panel.Reports();
    CHECK(r[0].message == WM_DEVLIB_SKYPE_ONLINE);
    CHECK(r[1].message == WM_DEVLIB_DEVICE_ARRIVED);
    CHECK(r[1].wp == 0x0300);
    CHECK(r[2].message == WM_DEVLIB_DEVICE_REMOVED);
    CHECK(r[3].message == WM_DEVLIB_OFFHOOK);
    // 180 and 80 leave 20 ms under each wait, since GetTickCount moves in coarse steps.
    CHECK_MESSAGE(r[1].tick - r[0].tick >= 180, "the arrival came before the script's wait 200 ran out");
    CHECK_MESSAGE(r[2].tick - r[1].tick >= 80, "the removal came before the script's WAIT 100 ran out");
    CHECK(sim.Journal() ==
          "sim: InstallTelvarion\nsim: command online\nsim: command wait 200\n"
          "sim: command arrive 0x0300\nsim: command WAIT 100\nsim: command remove\n"
          "sim: error bogus\nsim: command offhook\n");
}

TEST_CASE("simulator: uninstallation drops the rest of the start-up script") {
    Panel panel;
    // The script would report online after 150 ms; uninstalling first and then pumping 300 ms
    // shows that the pending rest is dropped.
    ScopedEnvironment script(L"TELVARION_SIM_SCRIPT", L"wait 150; online");
    Simulator sim;
    REQUIRE(sim.Install(panel.Hwnd()));
    sim.Uninstall();
    PumpFor(300);
    CHECK_MESSAGE(panel.Reports().empty(), "uninstallation drops the rest of the script");
}

TEST_SUITE_END();
