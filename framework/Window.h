// A window object bound to a window handle: the root of the framework's window classes.
// It routes every message of a subclassed window through WindowProc. A class that handles
// messages overrides WindowProc with one switch, a case per message naming its handler, and
// passes every other message to its base class; the root passes it to the procedure it
// replaced.
#pragma once
#include <windows.h>

class CWindow {
public:
    CWindow() = default;
    virtual ~CWindow();
    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // Routes the window's messages through this object until it is destroyed or detached.
    bool SubclassWindow(HWND hwnd);
    HWND UnsubclassWindow();

    // The object that subclassed hwnd, if any.
    static CWindow* FromHandle(HWND hwnd);

    BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
    BOOL EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }

protected:
    // Every message of a subclassed window arrives here first: the class's one dispatch.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The default handling of the message being processed.
    LRESULT Default();
    // The replaced window procedure, for any message.
    LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

    HWND m_hWnd = nullptr;

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    WNDPROC m_previousProc = nullptr;
    struct CurrentMessage {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    } m_current{};
};
