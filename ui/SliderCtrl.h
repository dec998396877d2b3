// The panel's volume slider: a standard trackbar that leaves its background to the panel's
// picture instead of erasing it, and that the mouse wheel moves the same way on every system.
#pragma once
#include "framework/SliderCtrl.h"

class chSliderCtrl : public CSliderCtrl {
protected:
    const MessageMapEntry* GetMessageMap() const override;

private:
    LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return TRUE; }
    // A notch forward is one line louder, a notch back one line softer. The parent hears of
    // it as of a key: TB_LINEDOWN or TB_LINEUP, then TB_ENDTRACK. Some trackbars ignore the
    // wheel and the others move a horizontal one left on a forward notch; for a volume,
    // forward means louder, as in the system's own volume control.
    LRESULT OnMouseWheel(WPARAM wp, LPARAM);

    int m_wheelRest = 0;  // a fine wheel's part of a notch, kept for the next message
};
