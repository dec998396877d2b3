/*
 * Makes a trackbar skip its background erase and turn wheel notches into line steps, clamped to
 * the range and reported to the parent as WM_HSCROLL.
 */
#include "ui/SliderCtrl.h"

LRESULT chSliderCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        return TRUE;  // the panel's picture shows through
    case WM_MOUSEWHEEL:
        return OnMouseWheel(wp);
    default:
        return CSliderCtrl::WindowProc(msg, wp, lp);
    }
}

LRESULT chSliderCtrl::OnMouseWheel(WPARAM wp) {
    if (!IsWindowEnabled()) return 0;
    m_wheelRest += GET_WHEEL_DELTA_WPARAM(wp);
    const int notches = m_wheelRest / WHEEL_DELTA;
    // Division truncates toward zero, so the rest keeps its sign: 60 and then 60 give one notch
    // with rest 0, and -150 gives -1 notch with rest -30.
    m_wheelRest %= WHEEL_DELTA;
    if (notches == 0) return 0;

    const int low = static_cast<int>(SendMessage(TBM_GETRANGEMIN));
    const int high = static_cast<int>(SendMessage(TBM_GETRANGEMAX));
    const int line = static_cast<int>(SendMessage(TBM_GETLINESIZE));
    const int before = GetPos();
    int after = before + notches * line;
    after = after < low ? low : after > high ? high : after;
    // At either end of the range the clamp leaves the position unchanged, and no notification is
    // sent.
    if (after == before) return 0;
    SetPos(after);

    const HWND parent = GetParent(m_hWnd);
    const WPARAM code = after > before ? TB_LINEDOWN : TB_LINEUP;
    ::SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(m_hWnd));
    ::SendMessageW(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(m_hWnd));
    return 0;
}
