// What windows, menus and icons of this process show, read the way a test compares them, and
// a window that a test owns.
#pragma once
#include <windows.h>

#include <string>

// A window that is destroyed when the test leaves its scope, whoever destroyed it first.
class ScopedWindow {
public:
    explicit ScopedWindow(HWND hwnd) : m_hwnd(hwnd) {}
    ~ScopedWindow() {
        if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    }
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;
    HWND get() const { return m_hwnd; }
    operator HWND() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

// A window's text, whatever its length.
std::wstring WindowText(HWND hwnd);
std::wstring ClassNameOf(HWND hwnd);

// A menu item's text, by position.
std::wstring MenuItemText(HMENU menu, int position);
// A menu as one line: items joined by "|", separators "-", a submenu in brackets after its
// item; with `ids`, each command item's id after "=".
std::wstring DescribeMenu(HMENU menu, bool ids = false);

// Whether an icon handle still names an icon.
bool IconAlive(HICON icon);
