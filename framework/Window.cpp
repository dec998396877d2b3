#include "framework/Window.h"

namespace {
// The object pointer travels as a window property, so no global table is needed.
const wchar_t kObjectProperty[] = L"Telvarion.CWindow";
}  // namespace

CWindow::~CWindow() {
    if (m_hWnd && FromHandle(m_hWnd) == this) UnsubclassWindow();
}

bool CWindow::SubclassWindow(HWND hwnd) {
    if (!hwnd || m_hWnd || FromHandle(hwnd)) return false;
    if (!SetPropW(hwnd, kObjectProperty, this)) return false;
    m_hWnd = hwnd;
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindow::SubclassProc)));
    return true;
}

HWND CWindow::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return nullptr;
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    RemovePropW(hwnd, kObjectProperty);
    m_hWnd = nullptr;
    m_previousProc = nullptr;
    return hwnd;
}

CWindow* CWindow::FromHandle(HWND hwnd) {
    return hwnd ? static_cast<CWindow*>(GetPropW(hwnd, kObjectProperty)) : nullptr;
}

LRESULT CWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProc(msg, wp, lp); }

LRESULT CWindow::Default() { return DefWindowProc(m_current.msg, m_current.wp, m_current.lp); }

LRESULT CWindow::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (m_previousProc) return CallWindowProcW(m_previousProc, m_hWnd, msg, wp, lp);
    return ::DefWindowProcW(m_hWnd, msg, wp, lp);
}

LRESULT CALLBACK CWindow::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CWindow* self = FromHandle(hwnd);
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);

    // Handlers may nest (a handler can send messages to its own window), so keep the outer
    // message for Default() and put it back afterwards.
    const CurrentMessage outer = self->m_current;
    self->m_current = {msg, wp, lp};
    LRESULT result = self->WindowProc(msg, wp, lp);
    self->m_current = outer;

    if (msg == WM_NCDESTROY && self->m_hWnd == hwnd) {
        // The window is gone: detach, so the object knows it no longer has one.
        RemovePropW(hwnd, kObjectProperty);
        self->m_hWnd = nullptr;
        self->m_previousProc = nullptr;
    }
    return result;
}
