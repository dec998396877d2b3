// The adapter's two volumes and the panel's two sliders, kept in step: the saved volumes
// applied two seconds after an adapter arrives, the device polled every second after that,
// and a slider the user lets go of sent to the device and saved for the next start.
#pragma once
#include "device/DeviceLibrary.h"
#include "framework/DataExchange.h"
#include "ui/SliderCtrl.h"

// Timers of the panel window.
enum PanelTimer : UINT_PTR {
    kTimerHideAtStart = 3,
    kTimerHide = 4,
    kTimerApplyVolumes = 259,
    kTimerPollVolumes = 260,
};

class CVolumeSync {
public:
    // `panel` is the window whose timers drive the polling; `library` the device's side.
    CVolumeSync(const CWindow& panel, const CDeviceLibrary& library) : m_panel(panel), m_library(library) {}

    // Binds the two sliders of the panel's template.
    void BindSliders(CDataExchange& dx);
    // Both sliders on the 0..100 scale, in the middle.
    void SetUpSliders();
    HWND SpeakerSlider() const { return m_speaker.GetSafeHwnd(); }
    HWND MicSlider() const { return m_mic.GetSafeHwnd(); }

    // An adapter arrived: the saved volumes follow in two seconds.
    void DeviceArrived();
    // The adapter went: no more polling, and both sliders greyed.
    void DeviceRemoved();
    // The panel's window is going: no more polling.
    void Stop();
    // Handles timers 259 and 260; false for any other.
    bool OnTimer(UINT_PTR id);

    // Reads the device's volumes into the sliders, unless the user is moving one of them.
    void Poll();
    // A slider was let go of: its position goes to the device and the per-user copy.
    void SliderReleased(bool speaker);

private:
    void ApplySavedVolumes();

    const CWindow& m_panel;
    const CDeviceLibrary& m_library;
    chSliderCtrl m_speaker;
    chSliderCtrl m_mic;
};
