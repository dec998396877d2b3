// Runs the About command with a look at the box it opens. The box runs modally inside the
// command, so a thread timer looks at it from within the box's own modal loop and then closes it.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

class PanelFixture;

// The about boxes on screen: visible top-level windows of this thread with the version label.
std::vector<HWND> AboutBoxes();

class AboutDriver {
public:
    // `look` is called once, from inside the box's modal loop, with the box; then the box is
    // closed with OK. A box still open after five seconds, or a second one, is ended, so the
    // command always returns.
    explicit AboutDriver(std::function<void(HWND)> look);
    AboutDriver(const AboutDriver&) = delete;
    AboutDriver& operator=(const AboutDriver&) = delete;

    // Sends the About command; returns whether `look` saw a box.
    bool Run(PanelFixture& f);
    // The most about boxes that were on screen at one time.
    size_t mostBoxes = 0;
    // The button the box is closed with after the look (Enter clicks OK, Escape Cancel).
    WORD closeWith = IDOK;
    // Whether a box had to be ended because it was still open after five seconds.
    bool forced = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    static AboutDriver* s_current;
    std::function<void(HWND)> m_look;
    DWORD m_start = 0;
    HWND m_box = nullptr;
    bool m_busy = false;
    bool m_looked = false;
};
