#include "device/VolumeSync.h"
#include "config/Configuration.h"
#include "framework/Text.h"
#include "ids.h"
#include "platform/Platform.h"

namespace {
// A hand-edited volume outside the slider's scale is not sent as it stands: the device then
// keeps that volume as it is.
int SavedVolume(const wchar_t* key) {
    const int value = static_cast<int>(ReadIniInt(szUserIniPath, L"Device", key, 100));
    return value >= 0 && value <= 100 ? value : -1;
}

void DebugLine(const wchar_t* format, int speaker, int mic) {
    wchar_t line[64];
    FormatText(line, 64, format, speaker, mic);
    Platform().OutputDebugString(line);
}
}  // namespace

void CVolumeSync::BindSliders(CDataExchange& dx) {
    DDX_Control(dx, IDC_SLIDER_SPEAKER, m_speaker);
    DDX_Control(dx, IDC_SLIDER_MIC, m_mic);
}

void CVolumeSync::SetUpSliders() {
    m_speaker.SetRange(0, 100, FALSE);
    m_mic.SetRange(0, 100, FALSE);
    m_speaker.SetPos(50);
    m_mic.SetPos(50);
}

void CVolumeSync::DeviceArrived() { SetTimer(m_panel.GetSafeHwnd(), kTimerApplyVolumes, 2000, nullptr); }

void CVolumeSync::DeviceRemoved() {
    KillTimer(m_panel.GetSafeHwnd(), kTimerPollVolumes);
    m_speaker.EnableWindow(FALSE);
    m_mic.EnableWindow(FALSE);
}

void CVolumeSync::Stop() { KillTimer(m_panel.GetSafeHwnd(), kTimerPollVolumes); }

bool CVolumeSync::OnTimer(UINT_PTR id) {
    if (id == kTimerApplyVolumes)
        ApplySavedVolumes();
    else if (id == kTimerPollVolumes)
        Poll();
    else
        return false;
    return true;
}

void CVolumeSync::ApplySavedVolumes() {
    KillTimer(m_panel.GetSafeHwnd(), kTimerApplyVolumes);
    const int speaker = SavedVolume(L"iSpkVolume");
    const int mic = SavedVolume(L"iMicVolume");
    m_library.SetVolumes(speaker, mic);
    DebugLine(L"Set : speak = %d, mic = %d", speaker, mic);
    SetTimer(m_panel.GetSafeHwnd(), kTimerPollVolumes, 1000, nullptr);
    Poll();
}

void CVolumeSync::Poll() {
    // The user is moving a slider: leave both alone this time.
    const HWND capture = GetCapture();
    if (capture && (capture == m_speaker.GetSafeHwnd() || capture == m_mic.GetSafeHwnd())) return;

    int speaker = -1, mic = -1;
    m_library.GetVolumes(&speaker, &mic);
    DebugLine(L"Get speak = %d, mic = %d", speaker, mic);

    m_speaker.EnableWindow(speaker != -1);
    m_mic.EnableWindow(mic != -1);
    if (speaker != -1) m_speaker.SetPos(speaker);
    if (mic != -1) m_mic.SetPos(mic);
}

void CVolumeSync::SliderReleased(bool speaker) {
    const int position = (speaker ? m_speaker : m_mic).GetPos();
    if (speaker)
        m_library.SetVolumes(position, -1);
    else
        m_library.SetVolumes(-1, position);
    wchar_t text[16];
    FormatText(text, 16, L"%d", position);
    WriteIniString(szUserIniPath, L"Device", speaker ? L"iSpkVolume" : L"iMicVolume", text);
}
