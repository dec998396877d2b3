/*
 * Queues script commands in g_pending and plays them from WM_TIMER. Each timer tick runs commands
 * until a wait, which re-arms the timer with that wait's delay.
 */
#include "simulator/Script.h"

#include "simulator/Commands.h"

#include <deque>

namespace sim {
namespace {

std::deque<std::wstring> g_pending;

}

void StartScript(HWND window, const std::wstring& text) {
    StopScript(window);
    for (std::wstring& command : SplitCommands(text)) g_pending.push_back(std::move(command));
    // A zero delay still runs the commands only from the message loop, never inside this call.
    if (!g_pending.empty()) SetTimer(window, kScriptTimer, 0, nullptr);
}

void OnScriptTimer(HWND window) {
    // Each SetTimer yields one tick; only a wait re-arms the timer.
    KillTimer(window, kScriptTimer);
    while (!g_pending.empty()) {
        const std::wstring command = std::move(g_pending.front());
        g_pending.pop_front();
        DWORD waitMs = 0;
        if (RunCommand(command, true, &waitMs) == Outcome::Wait) {
            // A wait at the end of the script arms no timer.
            if (!g_pending.empty()) SetTimer(window, kScriptTimer, waitMs, nullptr);
            return;
        }
    }
}

void StopScript(HWND window) {
    g_pending.clear();
    if (window) KillTimer(window, kScriptTimer);
}

}  // namespace sim
