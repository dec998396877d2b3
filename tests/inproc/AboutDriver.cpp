/*
 * Drives the modal about box from the test thread. Run points s_current at the driver, starts a 50
 * ms thread timer and issues the About command, which blocks in the box's modal loop. Tick runs
 * from that loop: it finds the visible about boxes, calls the look once on the first, then posts a
 * click of closeWith to close it. Because s_current is a single static, only one Run can be active
 * at a time, and Run must not be nested.
 */
#include "tests/inproc/AboutDriver.h"
#include "tests/inproc/PanelFixture.h"

#include <utility>

namespace {
// A top-level window of the thread counts as an about box when it has the version label and is
// visible. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectAboutBox(HWND hwnd, LPARAM boxes) {
    if (GetDlgItem(hwnd, IDC_ABOUT_VERSION) && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(boxes)->push_back(hwnd);
    return TRUE;
}
}  // namespace

std::vector<HWND> AboutBoxes() {
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), &CollectAboutBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

AboutDriver* AboutDriver::s_current = nullptr;

AboutDriver::AboutDriver(std::function<void(HWND)> look) : m_look(std::move(look)) {}

bool AboutDriver::Run(PanelFixture& f) {
    s_current = this;
    m_start = GetTickCount();
    // A timer with no window posts WM_TIMER to the thread, and the modal loop of the box
    // dispatches it to Tick.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &AboutDriver::Tick);
    f.Command(ID_APP_ABOUT);
    // The timer is killed and s_current cleared so that a later tick, or another driver, never
    // acts on this one.
    KillTimer(nullptr, timer);
    s_current = nullptr;
    return m_looked;
}

void CALLBACK AboutDriver::Tick(HWND, UINT, UINT_PTR, DWORD) {
    AboutDriver* self = s_current;
    if (!self) return;
    const std::vector<HWND> boxes = AboutBoxes();
    if (boxes.size() > self->mostBoxes) self->mostBoxes = boxes.size();
    // Unsigned subtraction of tick counts stays correct across a wrap of GetTickCount.
    const bool late = GetTickCount() - self->m_start > 5000;
    // While busy, a tick comes from a loop nested inside the look, so every box but m_box is
    // ended. After five seconds every box is ended.
    if (self->m_busy || late) {
        // A nested box (or one that never closed): end everything but the box being looked at.
        for (HWND box : boxes)
            if (late || box != self->m_box) EndDialog(box, IDCANCEL);
        if (late && !boxes.empty()) self->forced = true;
        return;
    }
    // The look runs at most once per Run, and only after a box has appeared.
    if (self->m_looked || boxes.empty()) return;
    self->m_box = boxes.front();
    self->m_busy = true;
    self->m_look(self->m_box);
    self->m_busy = false;
    self->m_looked = true;
    // The click is posted, not sent, so it is handled by the box's modal loop after Tick returns.
    PostMessageW(self->m_box, WM_COMMAND, MAKEWPARAM(self->closeWith, BN_CLICKED), 0);
}
