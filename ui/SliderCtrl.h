// The panel's volume slider: a standard trackbar that leaves its background to the panel's
// picture instead of erasing it, and that the mouse wheel moves the same way on every system.
// Two classes on purpose: the framework's CSliderCtrl wraps any trackbar and knows nothing of
// the panel; this one adds the panel's two behaviours. Both are C++ names only: the window
// class stays the platform's trackbar, which screen readers, a second start
// (IsProgramPanel) and the tests look for.
#pragma once
#include "framework/SliderCtrl.h"

class chSliderCtrl : public CSliderCtrl {
protected:
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    // A notch forward is one line louder, a notch back one line softer. The parent hears of
    // it as of a key: TB_LINEDOWN or TB_LINEUP, then TB_ENDTRACK. Some trackbars ignore the
    // wheel and the others move a horizontal one left on a forward notch; for a volume,
    // forward means louder, as in the system's own volume control.
    LRESULT OnMouseWheel(WPARAM wp);

    int m_wheelRest = 0;  // a fine wheel's part of a notch, kept for the next message
};
