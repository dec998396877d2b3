// The plain wrapper of the platform's trackbar; the panel's own slider, chSliderCtrl
// (ui/SliderCtrl.h), adds the panel's behaviour to it.
#pragma once
#include "framework/Window.h"
#include <commctrl.h>

class CSliderCtrl : public CWindow {
public:
    void SetRange(int low, int high, BOOL redraw) { SendMessage(TBM_SETRANGE, redraw, MAKELPARAM(low, high)); }
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
};
