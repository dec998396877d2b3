// One instance per session and user: the mutexes a start creates and looks for, and "only our
// own windows": which dialogs a second start and the clean-up mode take for the running panel.
// The windows here belong to this process, whose executable has the test's own file name, so
// only the panel's controls decide.
#include <doctest/doctest.h>
#include "app/SingleInstance.h"
#include "framework/Text.h"
#include "ids.h"
#include "tests/support/Text.h"

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace {
const wchar_t kTitle[] = L"Telvarion single-instance test";
using Controls = std::vector<std::pair<const wchar_t*, int>>;

// A top-level dialog window of `title` with child controls of the given class and id.
class TestDialog {
public:
    // The dialog uses the predefined dialog class "#32770" and has no WS_VISIBLE, so it stays
    // hidden. Each child is placed 24 pixels below the one before it, starting at y 10, so the
    // third control sits at y 58.
    TestDialog(const wchar_t* title, const Controls& controls) {
        m_hwnd = CreateWindowExW(0, L"#32770", title, WS_POPUP | WS_CAPTION, 10, 10, 200, 160, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        int y = 10;
        for (const auto& [className, id] : controls) {
            CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE, 10, y, 80, 20, m_hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
            y += 24;
        }
    }
    // DestroyWindow also destroys the child controls, so each dialog is gone before the next case
    // searches by title.
    ~TestDialog() { DestroyWindow(m_hwnd); }
    // Copying is deleted because two copies would each destroy the same window.
    TestDialog(const TestDialog&) = delete;
    TestDialog& operator=(const TestDialog&) = delete;
    HWND Hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// Each pair gives a window class and a control id. The labels use the Static class, and the
// trackbars use the class that InitCommonControlsEx registers.
const std::pair<const wchar_t*, int> kSpeaker{TRACKBAR_CLASSW, IDC_SLIDER_SPEAKER};
const std::pair<const wchar_t*, int> kMic{TRACKBAR_CLASSW, IDC_SLIDER_MIC};
const std::pair<const wchar_t*, int> kSpeakerLabel{L"Static", IDC_LABEL_SPEAKER};
const std::pair<const wchar_t*, int> kMicLabel{L"Static", IDC_LABEL_MIC};
}  // namespace

TEST_CASE("single instance: a window is the program's panel only with both volume trackbars") {
    // ICC_BAR_CLASSES registers the trackbar class. Without it the trackbar children, whose
    // creation goes unchecked, would not exist, and the cases expecting a panel would fail.
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_BAR_CLASSES};
    REQUIRE(InitCommonControlsEx(&init));
    struct Case {
        const char* name;
        Controls controls;
        bool panel;
    };
    // The table accepts a window as the panel only when a trackbar-class child has
    // IDC_SLIDER_SPEAKER and another has IDC_SLIDER_MIC. An id on another class, or a trackbar on
    // a label's id, is not enough, and labels change nothing.
    const Case cases[] = {
        {"both trackbars", {kSpeaker, kMic}, true},
        {"both trackbars, each after its hidden label", {kSpeakerLabel, kSpeaker, kMicLabel, kMic}, true},
        {"no controls", {}, false},
        {"only the speaker trackbar", {kSpeaker}, false},
        {"only the microphone trackbar", {kMic}, false},
        {"both labels and only the speaker trackbar", {kSpeakerLabel, kSpeaker, kMicLabel}, false},
        {"both labels and only the microphone trackbar", {kSpeakerLabel, kMicLabel, kMic}, false},
        {"the labels but no trackbars", {kSpeakerLabel, kMicLabel}, false},
        {"other controls with the trackbars' ids",
         {{L"Static", IDC_SLIDER_SPEAKER}, {L"Button", IDC_SLIDER_MIC}},
         false},
        {"trackbars with the labels' ids",
         {{TRACKBAR_CLASSW, IDC_LABEL_SPEAKER}, {TRACKBAR_CLASSW, IDC_LABEL_MIC}},
         false},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        // The dialog lives for one iteration only, so the search by kTitle meets just this case's
        // window among the test's own.
        TestDialog dialog(kTitle, c.controls);
        REQUIRE(dialog.Hwnd());
        // The two checks must agree: FindRunningPanel returns this window exactly when
        // IsProgramPanel accepts it.
        CHECK_MESSAGE(
            IsProgramPanel(dialog.Hwnd()) == c.panel,
            std::string(c.panel ? "expected to be taken for the panel" : "expected to be refused as foreign"));
        CHECK_MESSAGE(
            (FindRunningPanel(kTitle) == dialog.Hwnd()) == c.panel,
            std::string(c.panel ? "expected to be found by its title" : "expected to be passed over by the search"));
    }
}

TEST_CASE("single instance: the search by title passes over foreign windows to the panel behind them") {
    INITCOMMONCONTROLSEX init = {sizeof init, ICC_BAR_CLASSES};
    REQUIRE(InitCommonControlsEx(&init));
    TestDialog panel(kTitle, {kSpeakerLabel, kSpeaker, kMicLabel, kMic});
    // Created later, so that they come first in the search.
    TestDialog speakerOnly(kTitle, {kSpeakerLabel, kSpeaker, kMicLabel});
    TestDialog micOnly(kTitle, {kSpeakerLabel, kMicLabel, kMic});
    TestDialog labelsOnly(kTitle, {kSpeakerLabel, kMicLabel});
    // This window has both trackbars but a longer title. A search for kTitle must skip it, since
    // only `panel` has both the exact title and both trackbars.
    TestDialog otherTitle(L"Telvarion single-instance test 2", {kSpeaker, kMic});
    REQUIRE(panel.Hwnd());
    REQUIRE(otherTitle.Hwnd());
    CHECK_MESSAGE(FindRunningPanel(kTitle) == panel.Hwnd(), "the one window with both trackbars was expected");
    // A prefix of both titles finds neither window, so a partial title is not enough.
    CHECK_MESSAGE(FindRunningPanel(L"Telvarion single-instance") == nullptr, "the title was expected to match whole");
    CHECK_MESSAGE(FindRunningPanel(L"") == nullptr, "an empty title was expected to find nothing");
}

TEST_CASE("single instance: the mutexes carry the names other instances look for, the user's own from GetUserNameW") {
    // size goes in as the buffer's capacity in characters and comes back as the name's length
    // including the terminating null.
    wchar_t user[kTextUnits] = L"";
    DWORD size = kTextUnits;
    REQUIRE(GetUserNameW(user, &size));
    REQUIRE(user[0]);
    // For a user named u, the per-user name is "u-Telvarion3.0".
    const std::wstring perUser = std::wstring(user) + L"-Telvarion3.0";

    SUBCASE("a first start creates both") {
        CSingleInstance first;
        REQUIRE_FALSE(first.AnotherInstanceRuns());
        for (const std::wstring& name : {std::wstring(L"Telvarion3.0"), perUser}) {
            CAPTURE(Narrow(name));
            // OpenMutexW succeeds only while a mutex of this name exists. Closing the handle keeps
            // it from holding the mutex alive into the next subcase.
            HANDLE found = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
            CHECK_MESSAGE(found, "a mutex of this name was expected to exist while the first instance runs");
            if (found) CloseHandle(found);
        }
        first.Release();
    }
    SUBCASE("a start finds another instance by either name, and by no other") {
        struct Case {
            std::wstring held;  // the mutex another instance holds
            bool found;
        };
        // The misses differ from perUser by an extra character in the user part, by the reversed
        // order, or by another version suffix, and each must be ignored.
        const Case cases[] = {
            {L"Telvarion3.0", true},
            {perUser, true},
            {std::wstring(user) + L"x-Telvarion3.0", false},  // another user's
            {L"-Telvarion3.0" + std::wstring(user), false},
            {L"Telvarion3.1", false},
        };
        for (const Case& c : cases) {
            CAPTURE(Narrow(c.held));
            // The test owns this mutex from its creation, as a running instance would.
            HANDLE other = CreateMutexW(nullptr, TRUE, c.held.c_str());
            REQUIRE(other);
            {
                // The inner scope destroys start before the other mutex is released, so each case
                // begins with only its own mutex in place.
                CSingleInstance start;
                CHECK_MESSAGE(start.AnotherInstanceRuns() == c.found,
                              (c.found ? "the running instance was expected to be found"
                                       : "a mutex of another name was expected to be passed over"));
                start.Release();
            }
            // The thread owns the mutex from creation, so it is released first. Closing the last
            // handle then removes the name before the next case.
            ReleaseMutex(other);
            CloseHandle(other);
        }
    }
}
