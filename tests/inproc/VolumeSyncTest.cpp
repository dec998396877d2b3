// The adapter's volumes and the panel's sliders: the saved volumes applied two seconds after an
// arrival, the poll every second, a released slider sent and saved, and what the poll leaves
// alone. Timer tests wait on real timers; the rest send the timer message straight away.
#include <doctest/doctest.h>
#include "config/Configuration.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Text.h"

#include <string>

namespace {
HWND Slider(const PanelFixture& f, int id) { return GetDlgItem(f.Hwnd(), id); }
// Reads the slider's position from the control itself, not from the panel's own state.
int Pos(const PanelFixture& f, int id) { return static_cast<int>(SendMessageW(Slider(f, id), TBM_GETPOS, 0, 0)); }
// BOOL is compared with FALSE so that any nonzero result reads as true.
bool Enabled(const PanelFixture& f, int id) { return IsWindowEnabled(Slider(f, id)) != FALSE; }

std::wstring SavedText(const wchar_t* key) {
    wchar_t text[64] = L"";
    // The "(missing)" default tells a deleted key apart from an empty value; 64 units are enough
    // for any saved number.
    GetPrivateProfileStringW(L"Device", key, L"(missing)", text, 64, szUserIniPath);
    return text;
}

// Sends the poll timer's message at once, so a poll runs synchronously instead of waiting up to a
// second for the real timer.
void Poll(const PanelFixture& f) { SendMessageW(f.Hwnd(), WM_TIMER, kTimerPollVolumes, 0); }

// An adapter with the given volumes, the sliders polled once; the arrival's own timer is
// stopped so that only the test's messages move anything.
bool StartWithAdapter(PanelFixture& f, const wchar_t* volumes) {
    if (!f.StartShown() || !f.Arrive(std::wstring(L"arrive; volumes ") + volumes)) return false;
    // One poll enables both sliders at the adapter's volumes, so each test starts from known
    // positions with an empty journal and recorder.
    Poll(f);
    f.ClearJournal();
    f.seam.Clear();
    return true;
}

// No iSpkVolume or iMicVolume key, so an arrival applies the default of 100 for each.
const char kUserIniWithoutVolumes[] = "[SoftInfo]\r\nVersion=3.0.1\r\n[Device]\r\nbHideTelvarionDlg=0\r\n";
}  // namespace

TEST_CASE("volumes: an arrival with no saved volumes") {
    PanelFixture f;
    f.tree.WriteUserIni(kUserIniWithoutVolumes);
    REQUIRE(f.Start());
    CHECK_FALSE(Enabled(f, IDC_SLIDER_SPEAKER));
    CHECK_FALSE(Enabled(f, IDC_SLIDER_MIC));
    f.ClearJournal();

    // Taken before the arrival is simulated. The check below allows 200 ms of timer slack on the
    // two-second wait: 1800 ms or more passes.
    const DWORD arrival = GetTickCount();
    f.Sim(L"arrive 0x0123");
    REQUIRE(f.WaitForJournal(L"sim: SetVolumes 100 100\n", 5000));
    const DWORD applied = GetTickCount() - arrival;

    SUBCASE("applies 100 and 100, two seconds after the arrival") {
        CHECK_MESSAGE(applied >= 1800, "applied " << applied << " ms after the arrival, before its timer was due");
        CHECK(f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesSet, 100, 100)));
    }
    SUBCASE("polls at once and enables both sliders at the adapter's volumes") {
        // The GetVolumes right after the SetVolumes shows that the first poll runs as soon as the
        // volumes are applied.
        CHECK(Contains(f.Journal(), L"sim: SetVolumes 100 100\nsim: GetVolumes 100 100\n"));
        CHECK(f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesPolled, 100, 100)));
        CHECK(Enabled(f, IDC_SLIDER_SPEAKER));
        CHECK(Enabled(f, IDC_SLIDER_MIC));
        CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 100);
        CHECK(Pos(f, IDC_SLIDER_MIC) == 100);
    }
    SUBCASE("then polls every second; a microphone the adapter lacks disables its slider where it stands") {
        // -1 marks the microphone as absent: its slider is disabled but keeps its last position,
        // 100.
        f.Sim(L"volumes 30 -1");
        // The next poll, at most a second away, shows the change; the wait leaves room for a busy machine.
        REQUIRE(PumpUntil(
            [&] { return f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesPolled, 30, -1)); }, 2500));
        CHECK(Enabled(f, IDC_SLIDER_SPEAKER));
        CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 30);
        CHECK_FALSE(Enabled(f, IDC_SLIDER_MIC));
        CHECK(Pos(f, IDC_SLIDER_MIC) == 100);
        // The only SetVolumes is the arrival's; polls read and never write.
        CHECK_MESSAGE(CountOf(f.Journal(), L"sim: SetVolumes") == 1, "polling sets nothing");

        f.Sim(L"volumes 30 45");
        REQUIRE(PumpUntil(
            [&] { return f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesPolled, 30, 45)); }, 2500));
        CHECK_MESSAGE(Enabled(f, IDC_SLIDER_MIC), "the microphone's slider is enabled again once it has a volume");
        CHECK(Pos(f, IDC_SLIDER_MIC) == 45);
    }
    SUBCASE("a removal disables both sliders where they stand and ends the polling") {
        f.Sim(L"volumes 30 45");
        REQUIRE(PumpUntil(
            [&] { return f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesPolled, 30, 45)); }, 2500));
        f.Sim(L"remove");
        REQUIRE(PumpUntil([&] { return !f.panel->DevicePresent(); }, 3000));
        CHECK_FALSE(Enabled(f, IDC_SLIDER_SPEAKER));
        CHECK_FALSE(Enabled(f, IDC_SLIDER_MIC));
        f.ClearJournal();
        // 1600 ms spans more than one poll period, so any poll that was still running would have
        // shown up in the journal.
        PumpFor(1600);
        CHECK_MESSAGE(!Contains(f.Journal(), L"sim: GetVolumes"), "no poll after the removal");
        CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 30);
        CHECK(Pos(f, IDC_SLIDER_MIC) == 45);
    }
}

TEST_CASE("volumes: a second arrival restarts the wait; the saved volumes are applied once, two seconds after it") {
    PanelFixture f;
    f.tree.WriteUserIni("[SoftInfo]\r\nVersion=3.0.1\r\n[Device]\r\niSpkVolume=45\r\niMicVolume=55\r\n");
    REQUIRE(f.Start());
    f.ClearJournal();
    f.Sim(L"arrive");
    // One second into the first arrival's two-second wait, nothing has been applied yet.
    PumpFor(1000);
    CHECK_FALSE(Contains(f.Journal(), L"sim: SetVolumes"));
    const DWORD second = GetTickCount();
    f.Sim(L"arrive");
    REQUIRE(f.WaitForJournal(L"sim: SetVolumes 45 55\n", 5000));
    const DWORD applied = GetTickCount() - second;
    CHECK_MESSAGE(applied >= 1800, "applied " << applied << " ms after the second arrival, not two seconds after it");
    // 300 ms more shows the first arrival's timer was restarted and not left to fire a second
    // SetVolumes.
    PumpFor(300);
    CHECK(CountOf(f.Journal(), L"sim: SetVolumes") == 1);
}

TEST_CASE("volumes: an arrival followed at once by a removal still applies the volumes and starts polling") {
    PanelFixture f;
    REQUIRE(f.Start());  // the sample's saved volumes: 80 and 60
    f.ClearJournal();
    f.Sim(L"arrive; remove");
    REQUIRE(PumpUntil([&] { return Contains(f.Journal(), L"command remove"); }, 1000));
    REQUIRE(f.WaitForJournal(L"sim: SetVolumes 80 60\n", 5000));
    // Nobody answers the poll now: both stay -1 and both sliders stay off.
    CHECK(PumpUntil([&] { return CountOf(f.Journal(), L"sim: GetVolumes -1 -1") >= 2; }, 2500));
    CHECK(f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesPolled, -1, -1)));
    CHECK_FALSE(Enabled(f, IDC_SLIDER_SPEAKER));
    CHECK_FALSE(Enabled(f, IDC_SLIDER_MIC));
}

TEST_CASE("volumes: saved volumes as the adapter gets them") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"50 50"));
    struct Case {
        const wchar_t* speaker;  // null: no key
        const wchar_t* mic;
        int sentSpeaker, sentMic;
    };
    // Outside 0..100 a volume is not sent as it stands: -1 leaves the adapter's own volume.
    const Case cases[] = {
        {nullptr, nullptr, 100, 100}, {L"37", L"0", 37, 0},      {L"100", L"101", 100, -1},
        {L"250", L"-7", -1, -1},      {L"-1", nullptr, -1, 100},
    };
    for (const Case& c : cases) {
        const std::wstring sent = std::to_wstring(c.sentSpeaker) + L" " + std::to_wstring(c.sentMic);
        CAPTURE(sent);
        // A null value deletes the key, which covers the "no key" cases.
        WritePrivateProfileStringW(L"Device", L"iSpkVolume", c.speaker, szUserIniPath);
        WritePrivateProfileStringW(L"Device", L"iMicVolume", c.mic, szUserIniPath);
        f.ClearJournal();
        f.seam.Clear();
        // Fires the apply timer's message directly, so each case is applied once, with no
        // two-second wait.
        SendMessageW(f.Hwnd(), WM_TIMER, kTimerApplyVolumes, 0);
        CHECK(Contains(f.Journal(), L"sim: SetVolumes " + sent + L"\n"));
        CHECK(f.seam.HasDebugLine(FilledDebuggerLine(debugger_line::kVolumesSet, c.sentSpeaker, c.sentMic)));
    }
}

TEST_CASE("volumes: a released slider sends its volume alone and saves it") {
    struct Case {
        int id;
        const wchar_t* sent;
        const wchar_t* key;
        const wchar_t* otherKey;
        const wchar_t* otherSaved;
    };
    // The other slider's saved value is the sample's own, 80 for the speaker and 60 for the
    // microphone, and must be left untouched.
    const Case cases[] = {
        {IDC_SLIDER_SPEAKER, L"sim: SetVolumes 37 -1\n", L"iSpkVolume", L"iMicVolume", L"60"},
        {IDC_SLIDER_MIC, L"sim: SetVolumes -1 37\n", L"iMicVolume", L"iSpkVolume", L"80"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.id);
        PanelFixture f;
        REQUIRE(StartWithAdapter(f, L"50 50"));
        const HWND slider = Slider(f, c.id);
        SendMessageW(slider, TBM_SETPOS, TRUE, 37);
        // A hand-built NM_RELEASEDCAPTURE, as the slider sends when its thumb is let go; the
        // fields are hwndFrom, idFrom and code.
        NMHDR released = {slider, static_cast<UINT_PTR>(c.id), static_cast<UINT>(NM_RELEASEDCAPTURE)};
        SendMessageW(f.Hwnd(), WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&released));
        // The whole journal is one SetVolumes, carrying the new volume and -1 for the other.
        CHECK(f.Journal() == c.sent);
        CHECK(SavedText(c.key) == L"37");
        CHECK(SavedText(c.otherKey) == c.otherSaved);
    }
}

TEST_CASE("volumes: dragging the speaker slider's thumb with the mouse sends and saves where it stopped") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"50 50"));
    const HWND slider = Slider(f, IDC_SLIDER_SPEAKER);
    REQUIRE(Enabled(f, IDC_SLIDER_SPEAKER));
    RECT thumb = {}, channel = {};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int y = (thumb.top + thumb.bottom) / 2;
    const int from = (thumb.left + thumb.right) / 2;
    // Just inside the channel's left end, near 0, so the final position lands well below the
    // starting 50.
    const int to = channel.left + 2;

    SendMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, y));
    CHECK(GetCapture() == slider);
    SendMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, y));
    SendMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(to, y));
    // Zero-length pump: dispatches whatever the slider posted while the mouse messages ran.
    PumpFor(0);

    const int pos = Pos(f, IDC_SLIDER_SPEAKER);
    CHECK(pos < 50);
    CHECK(f.Journal() == L"sim: SetVolumes " + std::to_wstring(pos) + L" -1\n");
    CHECK(SavedText(L"iSpkVolume") == std::to_wstring(pos));
    // Drops the capture if the slider still holds it, so the test leaves no capture behind.
    if (GetCapture() == slider) ReleaseCapture();
}

TEST_CASE("volumes: while a slider holds the mouse capture the poll leaves both sliders alone") {
    for (int holder : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) {
        CAPTURE(holder);
        PanelFixture f;
        REQUIRE(StartWithAdapter(f, L"40 40"));
        REQUIRE(Pos(f, IDC_SLIDER_SPEAKER) == 40);
        f.Sim(L"volumes 70 20");
        f.ClearJournal();

        SetCapture(Slider(f, holder));
        REQUIRE(GetCapture() == Slider(f, holder));
        // Both the panel's own poll call and the timer message are tried, and neither may ask the
        // adapter while the slider holds the capture.
        f.panel->Volumes().Poll();
        Poll(f);
        ReleaseCapture();
        CHECK_MESSAGE(!Contains(f.Journal(), L"GetVolumes"), "the adapter is not asked while a slider is held");
        // The adapter now reports 70 and 20, yet both sliders stay at 40.
        CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 40);
        CHECK(Pos(f, IDC_SLIDER_MIC) == 40);
    }
}

TEST_CASE("volumes: once the slider lets go, the mouse capture held elsewhere does not stop the poll") {
    for (int holder : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) {
        CAPTURE(holder);
        PanelFixture f;
        REQUIRE(StartWithAdapter(f, L"40 40"));
        f.Sim(L"volumes 70 20");
        f.ClearJournal();
        // The first poll runs under the slider's capture and is skipped; the second runs with the
        // capture on the panel window itself.
        SetCapture(Slider(f, holder));
        Poll(f);
        ReleaseCapture();

        SetCapture(f.Hwnd());
        REQUIRE(GetCapture() == f.Hwnd());
        Poll(f);
        ReleaseCapture();
        // Only a slider's capture blocks the poll: with the panel window holding it, the poll
        // reads 70 and 20 and moves both sliders.
        CHECK(Contains(f.Journal(), L"sim: GetVolumes 70 20\n"));
        CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 70);
        CHECK(Pos(f, IDC_SLIDER_MIC) == 20);
    }
}

namespace {
// A key pressed and let go on a slider, through the thread's queue as the keyboard's would be.
void Press(HWND slider, UINT key, int repeats = 1) {
    // The first press has a repeat count of 1. Later presses also set the bit that marks the key
    // as already down, and the release sets the previous-state and transition bits.
    for (int i = 0; i < repeats; ++i) PostMessageW(slider, WM_KEYDOWN, key, i == 0 ? 1 : 0x40000001);
    PostMessageW(slider, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    // A zero-length pump dispatches the posted messages, so the slider has handled the keys before
    // this returns.
    PumpFor(0);
}

void Wheel(HWND slider, int delta) {
    RECT r = {};
    GetWindowRect(slider, &r);
    // The signed delta goes in wParam's high word; lParam holds screen coordinates 5 pixels inside
    // the slider's window rectangle.
    PostMessageW(slider, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))),
                 MAKELPARAM(r.left + 5, r.top + 5));
    PumpFor(0);
}

std::wstring Sent(int id, int position) {
    const std::wstring volume = std::to_wstring(position);
    // The expected journal line, with -1 for the other volume: Sent(speaker, 41) is "sim:
    // SetVolumes 41 -1\n".
    return L"sim: SetVolumes " + (id == IDC_SLIDER_SPEAKER ? volume + L" -1" : L"-1 " + volume) + L"\n";
}
const wchar_t* KeyOf(int id) { return id == IDC_SLIDER_SPEAKER ? L"iSpkVolume" : L"iMicVolume"; }
}  // namespace

TEST_CASE("volumes: a key on a slider sends that one volume and saves it, once per change") {
    struct Case {
        UINT key;
        const char* name;
        int position;  // from 40, on the 0..100 scale, a page being a fifth of it
    };
    const Case cases[] = {
        {VK_RIGHT, "Right", 41},    {VK_DOWN, "Down", 41},     {VK_LEFT, "Left", 39}, {VK_UP, "Up", 39},
        {VK_NEXT, "Page Down", 60}, {VK_PRIOR, "Page Up", 20}, {VK_END, "End", 100},  {VK_HOME, "Home", 0},
    };
    for (int id : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) {
        for (const Case& c : cases) {
            CAPTURE(id);
            INFO(std::string(c.name));
            PanelFixture f;
            REQUIRE(StartWithAdapter(f, L"40 40"));
            Press(Slider(f, id), c.key);
            CHECK(Pos(f, id) == c.position);
            CHECK_MESSAGE(f.Journal() == Sent(id, c.position), "one SetVolumes with the new position alone");
            CHECK_MESSAGE(SavedText(KeyOf(id)) == std::to_wstring(c.position), "saved as a release saves it");
            // The other slider's saved value stays the sample's, 60 for the microphone and 80 for
            // the speaker.
            CHECK_MESSAGE(SavedText(KeyOf(id == IDC_SLIDER_SPEAKER ? IDC_SLIDER_MIC : IDC_SLIDER_SPEAKER)) ==
                              (id == IDC_SLIDER_SPEAKER ? L"60" : L"80"),
                          "the other slider's saved volume is left as it was");
        }
    }
}

TEST_CASE("volumes: a key held down sends once, when it is let go, and the poll meanwhile leaves the slider be" *
          doctest::test_suite("foreground")) {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 40"));
    const HWND slider = Slider(f, IDC_SLIDER_SPEAKER);
    SetFocus(slider);
    // Three downs with no release: the position moves to 43, but nothing is sent yet.
    for (int i = 0; i < 3; ++i) PostMessageW(slider, WM_KEYDOWN, VK_RIGHT, i == 0 ? 1 : 0x40000001);
    PumpFor(0);
    REQUIRE(Pos(f, IDC_SLIDER_SPEAKER) == 43);
    f.Sim(L"volumes 40 25");
    f.ClearJournal();
    Poll(f);
    // A poll while a key is held leaves that slider at 43 but moves the other slider to the
    // adapter's 25.
    CHECK_MESSAGE(Pos(f, IDC_SLIDER_SPEAKER) == 43,
                  "the poll moved a slider the user is changing back to the device's");
    CHECK_MESSAGE(Pos(f, IDC_SLIDER_MIC) == 25, "the other slider still follows the device");
    CHECK_FALSE(Contains(f.Journal(), L"SetVolumes"));

    PostMessageW(slider, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC0000001u));
    PumpFor(0);
    // The poll's read comes first and the send follows the release, with only the speaker's
    // volume.
    CHECK(Narrow(f.Journal()) == "sim: GetVolumes 40 25\nsim: SetVolumes 43 -1\n");
    CHECK(SavedText(L"iSpkVolume") == L"43");
}

TEST_CASE("volumes: a key whose release goes elsewhere, the keyboard having moved on, is sent at the next poll" *
          doctest::test_suite("foreground")) {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 40"));
    const HWND slider = Slider(f, IDC_SLIDER_SPEAKER);
    SetFocus(slider);
    PostMessageW(slider, WM_KEYDOWN, VK_RIGHT, 1);
    PumpFor(0);
    REQUIRE(Pos(f, IDC_SLIDER_SPEAKER) == 41);
    // The key was never released, so while the slider keeps the keyboard this poll must not send.
    Poll(f);
    CHECK_MESSAGE(!Contains(f.Journal(), L"SetVolumes"), "while the slider has the keyboard the key may still be down");
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 41);

    SetFocus(Slider(f, IDC_SLIDER_MIC));
    f.ClearJournal();
    Poll(f);
    // Once the focus has moved, the next poll first sends the pending 41 and then reads, so the
    // adapter already reports 41.
    CHECK(Narrow(f.Journal()) == "sim: SetVolumes 41 -1\nsim: GetVolumes 41 40\n");
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 41);
    CHECK(SavedText(L"iSpkVolume") == L"41");
}

TEST_CASE("volumes: after a change the adapter reports the new volume and the poll keeps it") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 40"));
    Press(Slider(f, IDC_SLIDER_MIC), VK_RIGHT);
    REQUIRE(Pos(f, IDC_SLIDER_MIC) == 41);
    f.ClearJournal();
    Poll(f);
    // The poll reads back 41 for the microphone and leaves the slider there, instead of moving it
    // back to 40.
    CHECK_MESSAGE(f.Journal() == L"sim: GetVolumes 40 41\n", "the adapter keeps what SetVolumes set");
    CHECK(Pos(f, IDC_SLIDER_MIC) == 41);
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 40);
}

TEST_CASE("volumes: positions the program sets itself send nothing") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 40"));
    f.Sim(L"volumes 70 20");
    Poll(f);
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerApplyVolumes, 0);  // the saved volumes: 80 and 60
    PumpFor(0);
    REQUIRE(Pos(f, IDC_SLIDER_SPEAKER) == 80);
    // Applying the saved volumes moves both sliders, yet only the apply itself is sent; the moves
    // do not send again.
    CHECK(CountOf(f.Journal(), L"sim: SetVolumes") == 1);
    CHECK(Contains(f.Journal(), L"sim: SetVolumes 80 60\n"));
    // The saved values are left as they were: moves made by the program are not saved as changes.
    CHECK(SavedText(L"iSpkVolume") == L"80");
    CHECK(SavedText(L"iMicVolume") == L"60");
}

TEST_CASE("volumes: each mouse gesture on a slider sends once") {
    struct Case {
        const char* gesture;
        int fromX;   // where the button goes down: -1 the thumb's middle, else the channel's left + this
        int toDx;    // how far the mouse then moves before the button comes up
        bool moves;  // whether the position changes
    };
    // A click on the thumb does not move it but still sends once, at 50. A click on the track
    // moves the thumb toward the click, and a drag moves it by the mouse's distance.
    const Case cases[] = {
        {"a click on the thumb", -1, 0, false},
        {"a click on the track beside the thumb", 2, 0, true},
        {"a drag of the thumb", -1, 25, true},
    };
    for (int id : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) {
        for (const Case& c : cases) {
            CAPTURE(id);
            INFO(std::string(c.gesture));
            PanelFixture f;
            REQUIRE(StartWithAdapter(f, L"50 50"));
            const HWND slider = Slider(f, id);
            RECT thumb = {}, channel = {};
            SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
            SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
            const int y = (thumb.top + thumb.bottom) / 2;
            const int x = c.fromX < 0 ? (thumb.left + thumb.right) / 2 : channel.left + c.fromX;

            // The messages are posted rather than sent, so the slider handles them from the queue
            // in order, the way real mouse input arrives.
            PostMessageW(slider, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            if (c.toDx) PostMessageW(slider, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + c.toDx, y));
            PostMessageW(slider, WM_LBUTTONUP, 0, MAKELPARAM(x + c.toDx, y));
            PumpFor(0);
            // Drops any capture the slider still holds, so it cannot affect the checks below.
            if (GetCapture() == slider) ReleaseCapture();

            const int pos = Pos(f, id);
            // 50 is the starting position from StartWithAdapter, so any other value means the
            // thumb moved.
            CHECK((pos != 50) == c.moves);
            CHECK_MESSAGE(f.Journal() == Sent(id, pos), "exactly one SetVolumes, with the position let go at");
            CHECK(SavedText(KeyOf(id)) == std::to_wstring(pos));
        }
    }
}

TEST_CASE("volumes: the mouse wheel moves a slider a step a notch, forward louder, and sends each step once") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 40"));
    const HWND slider = Slider(f, IDC_SLIDER_SPEAKER);

    // One forward notch is one step up: 40 becomes 41, and it is sent and saved at once.
    Wheel(slider, WHEEL_DELTA);
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 41);
    CHECK(f.Journal() == L"sim: SetVolumes 41 -1\n");
    CHECK(SavedText(L"iSpkVolume") == L"41");

    f.ClearJournal();
    // A single message of two notches moves two steps, from 41 to 39, and sends once.
    Wheel(slider, -2 * WHEEL_DELTA);
    CHECK_MESSAGE(Pos(f, IDC_SLIDER_SPEAKER) == 39, "two notches back are two steps softer");
    CHECK(f.Journal() == L"sim: SetVolumes 39 -1\n");

    f.ClearJournal();
    // Half notches add up: the first moves and sends nothing, and the second completes the notch,
    // moving 39 to 40.
    Wheel(slider, WHEEL_DELTA / 2);
    CHECK_MESSAGE(f.Journal().empty(), "half a notch of a fine wheel moves nothing yet");
    Wheel(slider, WHEEL_DELTA / 2);
    CHECK_MESSAGE(Pos(f, IDC_SLIDER_SPEAKER) == 40, "the second half completes the notch");
    CHECK(f.Journal() == L"sim: SetVolumes 40 -1\n");

    f.ClearJournal();
    // End moves the slider to 100 and sends that itself; the journal is cleared so that only the
    // wheel's effect is checked.
    Press(slider, VK_END);
    f.ClearJournal();
    Wheel(slider, WHEEL_DELTA);
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 100);
    CHECK_MESSAGE(f.Journal().empty(), "a notch past the end changes nothing and sends nothing");

    f.ClearJournal();
    Press(slider, VK_HOME);
    f.ClearJournal();
    Wheel(slider, -WHEEL_DELTA);
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 0);
    CHECK_MESSAGE(f.Journal().empty(), "a notch below the start changes nothing and sends nothing");
}

TEST_CASE("volumes: the mouse wheel on the slider of a volume the adapter lacks moves nothing and sends nothing") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 -1"));
    const HWND mic = Slider(f, IDC_SLIDER_MIC);
    REQUIRE_FALSE(IsWindowEnabled(mic));
    const int before = Pos(f, IDC_SLIDER_MIC);
    const std::wstring saved = SavedText(L"iMicVolume");
    f.ClearJournal();
    for (int delta : {WHEEL_DELTA, -WHEEL_DELTA}) {
        CAPTURE(delta);
        // The microphone's slider was disabled by the -1, so neither direction moves, sends or
        // saves anything.
        Wheel(mic, delta);
        CHECK_MESSAGE(Pos(f, IDC_SLIDER_MIC) == before, "a disabled slider stays where it is");
        CHECK_MESSAGE(f.Journal().empty(), "nothing is sent to the adapter");
        CHECK_MESSAGE(SavedText(L"iMicVolume") == saved, "nothing is saved");
    }
}

TEST_CASE("volumes: a poll that changes nothing repaints nothing") {
    PanelFixture f;
    REQUIRE(StartWithAdapter(f, L"40 -1"));
    // The update regions are emptied first, so any region found after the poll must come from that
    // poll.
    for (int id : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) ValidateRect(Slider(f, id), nullptr);
    Poll(f);
    for (int id : {IDC_SLIDER_SPEAKER, IDC_SLIDER_MIC}) {
        CAPTURE(id);
        // The poll reports the same 40 and -1, so neither slider may be left with anything to
        // repaint.
        CHECK_MESSAGE(!GetUpdateRect(Slider(f, id), nullptr, FALSE), "the same volumes left a slider to repaint");
    }
    f.Sim(L"volumes 45 30");
    Poll(f);
    // After the change to 45 and 30, the speaker slider has a region to repaint, and the
    // microphone slider is enabled again at 30.
    CHECK_MESSAGE(GetUpdateRect(Slider(f, IDC_SLIDER_SPEAKER), nullptr, FALSE), "a new volume shows");
    CHECK(Pos(f, IDC_SLIDER_SPEAKER) == 45);
    CHECK(Enabled(f, IDC_SLIDER_MIC));
    CHECK(Pos(f, IDC_SLIDER_MIC) == 30);
}
