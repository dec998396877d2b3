/*
 * Runs this thread's message loop for tests, dispatching pending messages while waiting for a
 * condition or a span of time, and holding back WM_QUIT so a test can check for it.
 */
#include "tests/support/Pump.h"

namespace {
bool g_quitSeen = false;

void DispatchPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT belongs to the test in progress: note it for TakeQuitMessage.
        if (msg.message == WM_QUIT) {
            g_quitSeen = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}
}  // namespace

bool TakeQuitMessage() {
    DispatchPending();
    const bool seen = g_quitSeen;
    g_quitSeen = false;
    return seen;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        DispatchPending();
        if (done()) return true;
        const DWORD elapsed = GetTickCount() - start;
        // At the deadline the condition gets one last look before the wait counts as failed.
        if (elapsed >= timeoutMs) return done();
        // Sleeps at most 20 ms, or less when the deadline is closer, and wakes early on any input.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, timeoutMs - elapsed < 20 ? timeoutMs - elapsed : 20, QS_ALLINPUT);
    }
}
