// The adapter's two volumes and the panel's two sliders, kept in step: the saved volumes
// applied two seconds after an adapter arrives, the device polled every second after that,
// and a slider the user changes (mouse, keyboard or wheel) sent to the device and saved for
// the next start, once per change.
#pragma once
#include "device/DeviceLibrary.h"
#include "framework/DataExchange.h"
#include "ui/SliderCtrl.h"

// Timers of the panel window.
enum PanelTimer : UINT_PTR {
    kTimerHideAtStart = 3,
    // Never started by the program; the panel answers it all the same, since the device
    // library, which is handed the panel's window, may start it to hide the panel.
    kTimerHide = 4,
    kTimerApplyVolumes = 259,
    kTimerPollVolumes = 260,
};

// Posted to the panel when the user has finished a change of a slider: a slider ends one
// change with several notifications (under Wine a mouse click ends with two TB_ENDTRACK and
// one NM_RELEASEDCAPTURE, in an order other systems need not keep), and the change is sent
// once, after they have all arrived.
constexpr UINT kMsgCommitVolumes = WM_APP + 1;

class CVolumeSync {
public:
    // `panel` is the window whose timers drive the polling; `library` the device's side.
    CVolumeSync(const CWindow& panel, const CDeviceLibrary& library) : m_panel(panel), m_library(library) {}

    // Binds the two sliders of the panel's template.
    void BindSliders(CDataExchange& dx);
    // Both sliders on the 0..100 scale, in the middle.
    void SetUpSliders();
    HWND SpeakerSlider() const { return m_speaker.control.GetSafeHwnd(); }
    HWND MicSlider() const { return m_mic.control.GetSafeHwnd(); }

    // An adapter arrived: the saved volumes follow in two seconds.
    void DeviceArrived();
    // The adapter went: no more polling, and both sliders greyed.
    void DeviceRemoved();
    // The panel's window is going: no more polling.
    void Stop();
    // Handles timers 259 and 260; false for any other.
    bool OnTimer(UINT_PTR id);

    // Reads the device's volumes into the sliders, unless the user is moving one of them.
    // A slider is only touched where the device's answer changes it.
    void Poll();
    // WM_HSCROLL from a slider: the user moved it (TB_ENDTRACK: a key or the button let go).
    void SliderScrolled(HWND control, int code);
    // NM_RELEASEDCAPTURE: the mouse let go of a slider, which sends its volume at once, moved
    // or not.
    void SliderReleased(bool speaker);
    // kMsgCommitVolumes: each slider the user changed goes to the device and the per-user copy.
    void CommitChanges();
    // The slider that takes the keyboard focus: the speaker's unless only the microphone's is
    // enabled; null while both are disabled.
    HWND FocusTarget() const;
    // Whether a poll enabled a slider since the last call.
    bool TakeNewlyEnabled();

private:
    struct Slider {
        chSliderCtrl control;
        bool changed = false;  // moved by the user and not yet sent
        // What the slider shows, kept here so that a poll that brings nothing new asks the
        // control nothing: under Wine every message sent on the hooked thread is a round
        // trip to the server. Every change of either goes through this class.
        int position = 0;
        bool enabled = false;  // the template creates both sliders disabled
    };

    void ApplySavedVolumes();
    void RequestCommit();
    void Commit(Slider& slider, bool speaker);
    void EndAbandonedChange(Slider& slider, bool speaker);
    // Brings a slider to the device's volume, -1 meaning the device has none.
    void ShowVolume(Slider& slider, int volume);
    void SendAndSave(bool speaker);
    Slider* Find(HWND control);

    const CWindow& m_panel;
    const CDeviceLibrary& m_library;
    Slider m_speaker;
    Slider m_mic;
    bool m_commitPosted = false;
    bool m_newlyEnabled = false;
};
