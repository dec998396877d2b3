// Long runs of the everyday work: tray menus, language switches, about boxes, repaints and
// shell restarts, thousands of times each. Every run must leave the GDI table, the kernel
// handles, the thread's windows and the committed memory as it found them, and every USER
// object an operation makes (menus, icons, dialogs) must be gone when the operation ends.
// They run only with TELVARION_SOAK=1 (the ctest label "soak").
#include <doctest/doctest.h>
#include "i18n/LanguageSelection.h"
#include "tests/inproc/Footprint.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/Ui.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Closes every modal loop the program opens, from inside that loop, as soon as it waits for
// input: a menu is ended, an about box is answered with OK. A loop that never waits is ended
// by a timer after a few seconds, so a soak never hangs. Also counts the panel's erases.
class ModalCloser {
public:
    explicit ModalCloser(HWND panel) : m_panel(panel) {
        s_current = this;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &ModalCloser::Hook, nullptr, GetCurrentThreadId());
        m_timer = SetTimer(nullptr, 0, 1000, &ModalCloser::Deadline);
    }
    ~ModalCloser() {
        KillTimer(nullptr, m_timer);
        if (m_hook) UnhookWindowsHookEx(m_hook);
        s_current = nullptr;
    }
    ModalCloser(const ModalCloser&) = delete;
    ModalCloser& operator=(const ModalCloser&) = delete;

    bool Hooked() const { return m_hook != nullptr; }
    // Marks the start of one operation, for the deadline, and forgets the last one's objects.
    void Begin() {
        m_started = GetTickCount();
        menus.clear();
        boxes.clear();
    }

    std::vector<HMENU> menus;  // popups shown during the current operation
    std::vector<HWND> boxes;   // dialogs initialised during the current operation
    int erases = 0;            // WM_ERASEBKGND sent to the panel
    int forced = 0;            // loops that had to be ended by the deadline

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        ModalCloser* self = s_current;
        if (self && code >= 0 && lp) {
            const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
            switch (sent->message) {
            case WM_INITMENUPOPUP:
                self->menus.push_back(reinterpret_cast<HMENU>(sent->wParam));
                break;
            case WM_INITDIALOG:
                self->boxes.push_back(sent->hwnd);
                break;
            case WM_ENTERIDLE:
                if (sent->wParam == MSGF_MENU)
                    EndMenu();
                else if (sent->wParam == MSGF_DIALOGBOX)
                    PostMessageW(reinterpret_cast<HWND>(sent->lParam), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                break;
            case WM_ERASEBKGND:
                if (sent->hwnd == self->m_panel) ++self->erases;
                break;
            default:
                break;
            }
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }

    static void CALLBACK Deadline(HWND, UINT, UINT_PTR, DWORD) {
        ModalCloser* self = s_current;
        if (!self || GetTickCount() - self->m_started < 5000) return;
        ++self->forced;
        EndMenu();
        for (HWND box : self->boxes)
            if (IsWindow(box)) EndDialog(box, IDCANCEL);
    }

    static ModalCloser* s_current;
    HWND m_panel;
    HHOOK m_hook = nullptr;
    UINT_PTR m_timer = 0;
    DWORD m_started = GetTickCount();
};
ModalCloser* ModalCloser::s_current = nullptr;

HICON LastIcon(const SeamRecorder& seam) {
    HICON icon = nullptr;
    for (const TrayCall& call : seam.tray)
        if (call.uFlags & NIF_ICON) icon = call.hIcon;
    return icon;
}

// Runs `step` a few times to settle the platform's caches, then `count` times between two
// footprints. The recorder and the simulator's journal are emptied at every step, so that
// only the program's own memory is counted.
struct SoakResult {
    Footprint before, after;
    DWORD ms = 0;
    int steps = 0;  // every run of the step, the settling ones included
};
constexpr int kSettlingSteps = 50;
SoakResult Soak(PanelFixture& f, int count, const std::function<void(int)>& work) {
    auto step = [&](int i) {
        work(i);
        f.seam.Clear();
        f.ClearJournal();
        PumpFor(0);
    };
    SoakResult r;
    r.steps = kSettlingSteps + count;
    for (int i = 0; i < kSettlingSteps; ++i) step(i);
    TakeFootprint();  // the first fill grows the platform's tables for good
    r.before = TakeFootprint();
    const DWORD start = GetTickCount();
    for (int i = 0; i < count; ++i) step(i);
    r.ms = GetTickCount() - start;
    r.after = TakeFootprint();
    return r;
}

void CheckFlat(const SoakResult& r) {
    const std::string shown = Describe(r.before, r.after);
    CHECK_MESSAGE(GdiFlat(r.before, r.after), "GDI objects kept: " << shown);
    CHECK_MESSAGE(KernelHandlesFlat(r.before, r.after), "kernel handles kept: " << shown);
    CHECK_MESSAGE(r.after.threadWindows == r.before.threadWindows, "windows kept: " << shown);
    CHECK_MESSAGE(MemoryFlat(r.before, r.after), "committed memory grew by 1 MB or more: " << shown);
}

const bool kSkip = !SoakRequested();

}  // namespace

TEST_CASE("tray menu soak: 5,000 openings free every menu and picture and keep the counts flat" *
          doctest::skip(kSkip)) {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    ModalCloser closer(f.Hwnd());
    REQUIRE(closer.Hooked());
    int opened = 0, menusLeft = 0;
    const SoakResult r = Soak(f, 5000, [&](int) {
        closer.Begin();
        SendMessageW(f.Hwnd(), WM_TRAYICON_NOTIFY, IDR_TRAYMENU, WM_RBUTTONUP);
        opened += !closer.menus.empty();
        for (HMENU menu : closer.menus) menusLeft += IsMenu(menu) != FALSE;
    });
    MESSAGE("5000 tray menus in " << r.ms << " ms; " << Describe(r.before, r.after));
    CHECK(opened == r.steps);
    CHECK(menusLeft == 0);
    CHECK(closer.forced == 0);
    CheckFlat(r);
    CHECK(IsWindow(f.Hwnd()));
}

TEST_CASE("language soak: 5,000 switches keep registrations, icons and counts flat" * doctest::skip(kSkip)) {
    PanelFixture f;
    f.seam.systemLanguage = 0x0409;
    REQUIRE(f.StartHidden());
    // A window of the program's kind that every switch re-translates.
    HWND probe = CreateWindowExW(0, L"Static", L"About", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    REQUIRE(probe);
    const size_t windows = f.languages.RegisteredWindows().size();
    const size_t menus = f.languages.RegisteredMenuCount();
    const std::wstring french = f.tree.LanguageDir() + L"\\French.ini";
    const std::wstring swedish = f.tree.LanguageDir() + L"\\Sweden.ini";

    int switched = 0, iconsLeft = 0;
    HICON previous = nullptr;
    const SoakResult r = Soak(f, 5000, [&](int i) {
        f.Command(i % 2 ? 3 : 2);  // Swedish, then French
        const HICON shown = LastIcon(f.seam);
        switched += shown && std::wstring(g_szLanguagePath) == (i % 2 ? swedish : french);
        if (previous && previous != shown) iconsLeft += IconAlive(previous);
        previous = shown;
    });
    MESSAGE("5000 language switches in " << r.ms << " ms; " << Describe(r.before, r.after));
    CHECK(switched == r.steps);
    CHECK(iconsLeft == 0);
    CHECK(f.languages.RegisteredWindows().size() == windows);
    CHECK(f.languages.RegisteredMenuCount() == menus);
    CheckFlat(r);
    DestroyWindow(probe);
}

TEST_CASE("about box soak: 5,000 boxes opened and closed leave no window, registration or object" *
          doctest::skip(kSkip)) {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    f.Sim(L"arrive 0x0123");
    REQUIRE(PumpUntil([&] { return f.panel->DevicePresent(); }, 3000));
    KillTimer(f.Hwnd(), kTimerApplyVolumes);
    ModalCloser closer(f.Hwnd());
    REQUIRE(closer.Hooked());
    const size_t registered = f.languages.RegisteredWindows().size();

    int shown = 0, boxesLeft = 0;
    const SoakResult r = Soak(f, 5000, [&](int) {
        closer.Begin();
        f.Command(ID_APP_ABOUT);
        shown += closer.boxes.size() == 1 && !f.panel->AboutOpen();
        for (HWND box : closer.boxes) boxesLeft += IsWindow(box) != FALSE;
    });
    MESSAGE("5000 about boxes in " << r.ms << " ms; " << Describe(r.before, r.after));
    CHECK(shown == r.steps);
    CHECK(boxesLeft == 0);
    CHECK(closer.forced == 0);
    CHECK(f.languages.RegisteredWindows().size() == registered);
    CheckFlat(r);
}

TEST_CASE("repaint soak: 10,000 repaints of the panel read the picture each time and keep the counts flat" *
          doctest::skip(kSkip)) {
    PanelFixture f;
    REQUIRE(f.Start());
    KillTimer(f.Hwnd(), kTimerHideAtStart);
    REQUIRE(IsWindowVisible(f.Hwnd()));
    ModalCloser closer(f.Hwnd());
    REQUIRE(closer.Hooked());

    const int erasesBefore = closer.erases;
    const SoakResult r = Soak(f, 10000, [&](int) {
        RedrawWindow(f.Hwnd(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    });
    MESSAGE("10000 repaints in " << r.ms << " ms; " << Describe(r.before, r.after));
    CHECK(closer.erases - erasesBefore >= r.steps);
    CheckFlat(r);
}

TEST_CASE("shell restart soak: 1,000 restarts add the icon again each time and keep the counts flat" *
          doctest::skip(kSkip)) {
    PanelFixture f;
    REQUIRE(f.StartHidden());
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    SendMessageW(f.Hwnd(), WM_DEVLIB_SKYPE_ONLINE, 0, 0);
    const HICON icon = LastIcon(f.seam);
    REQUIRE(icon);

    // Each restart adds the icon once more, with a picture that is still there to show.
    f.seam.Clear();
    int added = 0;
    HICON lastAdded = nullptr;
    const SoakResult r = Soak(f, 1000, [&](int) {
        SendMessageW(f.Hwnd(), taskbarCreated, 0, 0);
        int adds = 0;
        for (const TrayCall& call : f.seam.tray)
            if (call.message == NIM_ADD) ++adds, lastAdded = call.hIcon;
        added += adds == 1 && IconAlive(lastAdded);
    });
    MESSAGE("1000 shell restarts in " << r.ms << " ms; " << Describe(r.before, r.after));
    CHECK(added == r.steps);
    CHECK(IconAlive(lastAdded));
    CheckFlat(r);
    // The status still follows the library after all of them.
    SendMessageW(f.Hwnd(), WM_DEVLIB_OFFHOOK, 0, 0);
    CHECK(f.panel->OffHook());
    CHECK(LastIcon(f.seam) != nullptr);
}
