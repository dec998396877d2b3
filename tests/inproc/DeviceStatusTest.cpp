// The device library's reports turned into the tray icon's picture and tooltip, the adapters
// that belong to the sibling program, and the timer that applies the saved volumes.
#include <doctest/doctest.h>
#include "config/Configuration.h"
#include "i18n/LanguageSelection.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Text.h"

#include <map>
#include <string>
#include <vector>

namespace {

const wchar_t* const kIconFiles[] = {L"SKYPEOK_NODEVICE.ico", L"SKYPEOK_IDLE.ico", L"SKYPEOK_OFFHOOK.ico",
                                     L"NOSKYPE_NODEVICE.ico", L"NOSKYPE_IDLE.ico", L"NOSKYPE_OFFHOOK.ico"};

// An icon's picture as 32-bit pixels, colour then mask, so two handles can be compared.
std::vector<DWORD> Pixels(HICON icon) {
    std::vector<DWORD> pixels;
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return pixels;
    HDC dc = GetDC(nullptr);
    for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
        BITMAP bm = {};
        if (!bitmap || !GetObjectW(bitmap, sizeof bm, &bm)) continue;
        BITMAPINFO bi = {};
        // A negative height asks GetDIBits for top-down rows. Asking for 32 bits per pixel lets
        // the colour and the mask be compared in one format.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), bm.bmWidth, -bm.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<DWORD> part(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
        GetDIBits(dc, bitmap, 0, bm.bmHeight, part.data(), &bi, DIB_RGB_COLORS);
        // Each part is preceded by its width, so two icons only compare equal when their colour
        // and mask parts agree in size as well as in pixels.
        pixels.push_back(bm.bmWidth);
        pixels.insert(pixels.end(), part.begin(), part.end());
    }
    ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    // Both bitmaps that GetIconInfo made are deleted here, so reading a picture does not leak
    // them.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return pixels;
}

// Tells which of the six status files a tray icon was loaded from, by its picture.
class StatusIcons {
public:
    explicit StatusIcons(const std::wstring& programDir) {
        for (const wchar_t* name : kIconFiles) {
            const std::wstring path = programDir + L"\\Resource\\" + name;
            // The file is loaded as the tray loads it, with no size. A file that fails to load
            // leaves an empty picture, and Distinct() then rejects the set.
            HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
            m_pictures[name] = Pixels(icon);
            if (icon) DestroyIcon(icon);
        }
    }
    // The six sample pictures must differ, or the picture would not tell the file.
    bool Distinct() const {
        for (auto a = m_pictures.begin(); a != m_pictures.end(); ++a) {
            // An empty picture could match another failed load or a failed read, so it makes the
            // set unusable.
            if (a->second.empty()) return false;
            for (auto b = std::next(a); b != m_pictures.end(); ++b)
                if (a->second == b->second) return false;
        }
        return true;
    }
    std::string FileOf(HICON icon) const {
        if (!icon) return "(no icon)";
        const std::vector<DWORD> pixels = Pixels(icon);
        // The match is exact, pixel for pixel, against the six sample pictures.
        for (const auto& [name, picture] : m_pictures)
            if (picture == pixels) return Narrow(name);
        return "(unknown picture)";
    }

private:
    std::map<std::wstring, std::vector<DWORD>> m_pictures;
};

// The status the shell was last told. The current picture is still alive, so it can be read.
struct Shown {
    std::string file;
    std::wstring tip;
};
Shown LastShown(const SeamRecorder& seam, const StatusIcons& icons) {
    HICON icon = nullptr;
    Shown shown;
    bool sawIcon = false;
    for (const TrayCall& call : seam.tray) {
        // Only NIM_MODIFY calls count. A later call replaces the icon or tip of an earlier one, so
        // the result is what the shell shows last.
        if (call.message != NIM_MODIFY) continue;
        if (call.uFlags & NIF_ICON) icon = call.hIcon, sawIcon = true;
        if (call.uFlags & NIF_TIP) shown.tip = call.tip;
    }
    // If no modify carried an icon, the name says so rather than naming a file.
    shown.file = sawIcon ? icons.FileOf(icon) : "(no icon change)";
    return shown;
}

std::wstring TooltipText(const wchar_t* key) {
    wchar_t text[260] = L"";
    // A missing key gives an empty string, which is why the tests REQUIRE a nonempty tooltip
    // before comparing.
    GetPrivateProfileStringW(L"Tooltip", key, L"", text, 260, g_szLanguagePath);
    return text;
}

// Milliseconds since `start` at which the journal first shows `text`, or -1.
long WaitForJournalAfter(PanelFixture& f, const wchar_t* text, DWORD start, DWORD timeoutMs) {
    if (!f.WaitForJournal(text, timeoutMs)) return -1;
    // The time is taken when the wait returns. The unsigned subtraction stays correct across a
    // wrap of the tick count.
    return static_cast<long>(GetTickCount() - start);
}

}  // namespace

TEST_CASE("status: the first status shows no Skype and no adapter") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    StatusIcons icons(f.tree.Dir());
    REQUIRE(icons.Distinct());
    const Shown shown = LastShown(f.seam, icons);
    CHECK(shown.file == "NOSKYPE_NODEVICE.ico");
    // Without this check, an empty tip would pass against an empty text from the language file.
    REQUIRE_FALSE(TooltipText(L"NeedDevice").empty());
    CHECK(Narrow(shown.tip) == Narrow(TooltipText(L"NeedDevice")));
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("status: every combination of the three flags has its picture and tooltip") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    StatusIcons icons(f.tree.Dir());
    REQUIRE(icons.Distinct());

    struct Row {
        bool online, present, offHook;
        const char* file;
        const wchar_t* key;
    };
    // Without an adapter, the off-hook flag never changes the picture, and the tooltip is
    // NeedDevice. With an adapter, the tooltip follows Skype: Online or NeedSkype.
    const Row rows[] = {
        {true, false, false, "SKYPEOK_NODEVICE.ico", L"NeedDevice"},
        {true, false, true, "SKYPEOK_NODEVICE.ico", L"NeedDevice"},
        {true, true, false, "SKYPEOK_IDLE.ico", L"Online"},
        {true, true, true, "SKYPEOK_OFFHOOK.ico", L"Online"},
        {false, false, false, "NOSKYPE_NODEVICE.ico", L"NeedDevice"},
        {false, false, true, "NOSKYPE_NODEVICE.ico", L"NeedDevice"},
        {false, true, false, "NOSKYPE_IDLE.ico", L"NeedSkype"},
        {false, true, true, "NOSKYPE_OFFHOOK.ico", L"NeedSkype"},
    };
    for (const Row& row : rows) {
        CAPTURE(row.file);
        CAPTURE(row.online);
        CAPTURE(row.offHook);
        // For example, the row (true, true, false) sends "online; arrive 0x0200; onhook".
        std::wstring commands = row.online ? L"online" : L"offline";
        commands += row.present ? L"; arrive 0x0200" : L"; remove";
        commands += row.offHook ? L"; offhook" : L"; onhook";
        // Clearing the recorder makes LastShown see only the calls of this row.
        f.seam.Clear();
        REQUIRE(f.Sim(commands));
        // The panel's flags must match the row within 3000 ms before the last status is read.
        REQUIRE(PumpUntil(
            [&] {
                return f.panel->SkypeOnline() == row.online && f.panel->DevicePresent() == row.present &&
                       f.panel->OffHook() == row.offHook;
            },
            3000));
        const Shown shown = LastShown(f.seam, icons);
        CHECK(shown.file == row.file);
        REQUIRE_FALSE(TooltipText(row.key).empty());
        CHECK(Narrow(shown.tip) == Narrow(TooltipText(row.key)));
    }
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("status: off hook outlasts a removal and an arrival until the handset is put down") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    StatusIcons icons(f.tree.Dir());
    REQUIRE(icons.Distinct());

    struct Step {
        const wchar_t* command;
        const char* file;
        WORD version;  // a removal keeps the last arrival's number
    };
    // The off-hook state survives the removal (NODEVICE is shown) and returns with the next
    // arrival without a new "offhook". The version stays at the last arrival's number.
    const Step steps[] = {
        {L"online; arrive 0x0301; offhook", "SKYPEOK_OFFHOOK.ico", 0x0301},
        {L"remove", "SKYPEOK_NODEVICE.ico", 0x0301},
        {L"arrive 0x0302", "SKYPEOK_OFFHOOK.ico", 0x0302},
        {L"offline", "NOSKYPE_OFFHOOK.ico", 0x0302},
        {L"onhook", "NOSKYPE_IDLE.ico", 0x0302},
    };
    for (const Step& step : steps) {
        CAPTURE(Narrow(step.command));
        f.seam.Clear();
        REQUIRE(f.Sim(step.command));
        // A zero-length pump runs the messages already posted, which is enough for these steps.
        PumpFor(0);
        CHECK(LastShown(f.seam, icons).file == step.file);
        CHECK(g_wDeviceVersion == step.version);
    }
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("status: without a tray icon the panel stays up as it is and never starts the library") {
    PanelFixture f;
    f.seam.trayResult = FALSE;  // the shell refuses the icon
    REQUIRE(f.Start());
    // When the add is refused, the startup makes no further tray calls.
    CHECK(f.seam.tray.size() == 1);  // the refused add, and nothing after it
    CHECK(f.Journal().find(L"sim: InstallTelvarion") == std::wstring::npos);
    CHECK(g_szLanguagePath[0] == L'\0');
    CHECK(f.panel->LibraryWindow() == nullptr);
    // The panel is still visible after 2500 ms, so no hide took effect.
    PumpFor(2500);  // longer than the hide timer would take
    CHECK(IsWindowVisible(f.Hwnd()));
    f.Command(ID_TRAY_EXIT);
    CHECK(TakeQuitMessage());
}

namespace {
// A hidden panel that was just told of an adapter of the given wParam.
struct ArrivedPanel {
    PanelFixture f;
    HWND panel = nullptr;

    explicit ArrivedPanel(WPARAM wParam) {
        REQUIRE(f.StartHidden());
        panel = f.Hwnd();
        // The recorder and journal are cleared after startup, so the checks see only what the
        // arrival caused.
        f.seam.Clear();
        f.ClearJournal();
        PostMessageW(panel, WM_DEVLIB_DEVICE_ARRIVED, wParam, 0);
        PumpFor(0);
    }
    // Where the installation copy says the sibling program is.
    std::wstring SiblingPath() const {
        wchar_t name[260] = L"";
        GetPrivateProfileStringW(L"Telvarion", L"Q7RExeName", L"", name, 260, f.tree.InstallIni().c_str());
        REQUIRE(name[0]);
        // The program folder and the value are joined as they stand.
        return f.tree.Dir() + name;  // no separator added: the value brings its own
    }
};
}  // namespace

TEST_CASE("status: adapters 0x0540 to 0x056F go to the sibling program, whatever the high bits of wParam") {
    // 0x12340540 has the low word 0x0540, so only the low word decides the adapter.
    const WPARAM siblings[] = {0x0540, 0x056F, 0x12340540};

    SUBCASE("the library is stopped, the tray icon removed and the program ends") {
        for (WPARAM wParam : siblings) {
            CAPTURE(wParam);
            ArrivedPanel a(wParam);
            // The version is taken from the low word of wParam even when the panel hands the
            // adapter on and ends.
            CHECK(g_wDeviceVersion == LOWORD(wParam));
            CHECK(TakeQuitMessage());
            CHECK_FALSE(IsWindow(a.panel));
            // The tray icon is removed exactly once.
            CHECK(a.f.seam.CountTray(NIM_DELETE) == 1);
            CHECK(Contains(a.f.Journal(), L"sim: UninstallTelvarion"));
        }
    }
    SUBCASE("the sibling program is started with Q7R, the panel as owner") {
        for (WPARAM wParam : siblings) {
            CAPTURE(wParam);
            ArrivedPanel a(wParam);
            const std::wstring path = a.SiblingPath();
            REQUIRE(a.f.seam.shell.size() == 1);
            const ShellCall& launch = a.f.seam.shell[0];
            CHECK(launch.owner == a.panel);
            CHECK(Narrow(launch.verb) == "open");
            CHECK(Narrow(launch.file) == Narrow(path));
            CHECK(Narrow(launch.parameters) == "Q7R");  // spelled out: what the sibling program reads
            CHECK(Narrow(launch.directory) == "(null)");
            CHECK(launch.show == SW_SHOWDEFAULT);
        }
    }
    SUBCASE("the steps are traced in order") {
        for (WPARAM wParam : siblings) {
            CAPTURE(wParam);
            ArrivedPanel a(wParam);
            std::vector<std::string> lines;
            for (const std::wstring& line : a.f.seam.debug) lines.push_back(Narrow(line));
            // The debug output must be exactly these four lines, in this order, with the launched
            // path between the stop and the start.
            const std::vector<std::string> expected = {Narrow(debugger_line::kStoppingLibrary), Narrow(a.SiblingPath()),
                                                       Narrow(debugger_line::kSiblingStarted),
                                                       Narrow(debugger_line::kQuit)};
            CHECK(lines == expected);
        }
    }
}

TEST_CASE(
    "status: the sibling program is started up to the last path length that fits, and not from the first that does "
    "not") {
    for (size_t extra : {size_t{0}, size_t{1}}) {
        CAPTURE(extra);
        PanelFixture f;
        REQUIRE(f.StartHidden());
        // The program folder and the name are joined as they stand into 260 units.
        const std::wstring dir = f.tree.Dir();
        // This leaves room for a name of at least a few 'k's between the separator and ".exe".
        REQUIRE(dir.size() + 20 < 259);
        // The name is 1 + (254 - dir.size() + extra) + 4 units long, so dir + name is 259 + extra
        // units. With extra 0 that fits with its terminator in 260 units; with extra 1 it does
        // not.
        const std::wstring name = L"\\" + std::wstring(259 - dir.size() - 1 - 4 + extra, L'k') + L".exe";
        REQUIRE(WritePrivateProfileStringW(L"Telvarion", L"Q7RExeName", name.c_str(), f.tree.InstallIni().c_str()));
        f.seam.Clear();
        PostMessageW(f.Hwnd(), WM_DEVLIB_DEVICE_ARRIVED, 0x0540, 0);
        PumpFor(0);
        CHECK_MESSAGE(TakeQuitMessage(), "the program was expected to end either way");
        if (extra == 0) {
            REQUIRE_MESSAGE(f.seam.shell.size() == 1, "a path of 259 characters was expected to be launched");
            CHECK(Narrow(f.seam.shell[0].file) == Narrow(dir + name));
        } else {
            CHECK_MESSAGE(f.seam.shell.empty(), "a path of 260 characters was expected not to be launched, cut or not");
            // No launch line is traced when the path is refused.
            CHECK_FALSE(f.seam.HasDebugLine(L"Run Kelvorshunt.exe"));
        }
    }
}

TEST_CASE("status: other adapters are ordinary arrivals, whatever the high bits of wParam") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    // 0x053F and 0x0570 lie just outside the sibling range. In 0x0540FFFF the range value sits in
    // the high word, which does not count.
    for (WPARAM wParam : {WPARAM(0x053F), WPARAM(0x0570), WPARAM(0xABCD0123), WPARAM(0x0540FFFF)}) {
        CAPTURE(wParam);
        // Each arrival follows a removal, so it is a fresh arrival of an absent adapter.
        REQUIRE(f.Sim(L"remove"));
        PumpFor(0);
        REQUIRE_FALSE(f.panel->DevicePresent());
        PostMessageW(f.Hwnd(), WM_DEVLIB_DEVICE_ARRIVED, wParam, 0);
        PumpFor(0);
        CHECK(g_wDeviceVersion == LOWORD(wParam));
        CHECK(f.panel->DevicePresent());
        CHECK(IsWindow(f.Hwnd()));
    }
    // No ordinary arrival launched anything or ended the program.
    CHECK(f.seam.shell.empty());
    CHECK_FALSE(TakeQuitMessage());
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("status: a second arrival restarts the two seconds before the saved volumes are applied") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    // The saved volumes default to 100 when the user file lacks them, and the expected journal
    // line carries both numbers.
    const UINT speaker = GetPrivateProfileIntW(L"Device", L"iSpkVolume", 100, szUserIniPath);
    const UINT mic = GetPrivateProfileIntW(L"Device", L"iMicVolume", 100, szUserIniPath);
    const std::wstring applied = L"sim: SetVolumes " + std::to_wstring(speaker) + L" " + std::to_wstring(mic);

    f.ClearJournal();
    REQUIRE(f.Sim(L"arrive 0x0300"));
    // 1200 ms is short of the two seconds, so nothing may be applied yet.
    PumpFor(1200);
    REQUIRE(f.Journal().find(L"sim: SetVolumes") == std::wstring::npos);
    const DWORD second = GetTickCount();
    REQUIRE(f.Sim(L"arrive 0x0300"));

    const long after = WaitForJournalAfter(f, applied.c_str(), second, 5000);
    REQUIRE_MESSAGE(after >= 0, "the saved volumes are applied after the second arrival");
    // Had the first arrival's timer kept running, it would fire about 800 ms after the second
    // arrival. A value of at least 1900 ms shows the timer was restarted.
    CHECK_MESSAGE(after >= 1900, "applied " << after << " ms after the second arrival, not two seconds after it");
    CHECK_MESSAGE(CountOf(f.Journal(), L"sim: SetVolumes") == 1, "the saved volumes are applied once");
    f.Command(ID_TRAY_EXIT);
}

TEST_CASE("status: a removal stops the polling but not a pending application of the saved volumes") {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    REQUIRE(f.Sim(L"arrive 0x0300"));
    // A GetVolumes entry means the volumes were applied and polling has begun.
    REQUIRE(f.WaitForJournal(L"sim: GetVolumes", 5000));  // applied, and polling every second

    REQUIRE(f.Sim(L"arrive 0x0300; remove"));  // timer 259 pending again, then the adapter goes
    PumpFor(0);
    CHECK_FALSE(f.panel->DevicePresent());
    // A removal disables both volume sliders.
    CHECK_FALSE(IsWindowEnabled(GetDlgItem(f.Hwnd(), IDC_SLIDER_SPEAKER)));
    CHECK_FALSE(IsWindowEnabled(GetDlgItem(f.Hwnd(), IDC_SLIDER_MIC)));
    f.ClearJournal();
    const DWORD removed = GetTickCount();

    // No poll until the pending timer runs its course: it applies the volumes, then polls.
    const long applied = WaitForJournalAfter(f, L"sim: SetVolumes", removed, 5000);
    REQUIRE_MESSAGE(applied >= 0, "the pending application of the saved volumes still runs");
    // The pending timer still has most of its two seconds to run after the removal, so the
    // application cannot come earlier than 1500 ms.
    CHECK_MESSAGE(applied >= 1500, "applied " << applied << " ms after the removal, before its timer was due");
    const std::wstring journal = f.Journal();
    const size_t set = journal.find(L"sim: SetVolumes");
    const size_t get = journal.find(L"sim: GetVolumes");
    CHECK(set != std::wstring::npos);
    // Polling resumes only after the volumes are applied, so any GetVolumes entry comes after
    // SetVolumes.
    CHECK((get == std::wstring::npos || get > set));
    // Polling resumes after the application, even though the adapter is gone.
    CHECK(f.WaitForJournal(L"sim: GetVolumes", 3000));
    f.Command(ID_TRAY_EXIT);
}
