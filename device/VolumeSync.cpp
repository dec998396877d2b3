#include "device/VolumeSync.h"
#include "config/Configuration.h"
#include "diag/DebuggerLines.h"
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
    DDX_Control(dx, IDC_SLIDER_SPEAKER, m_speaker.control);
    DDX_Control(dx, IDC_SLIDER_MIC, m_mic.control);
}

void CVolumeSync::SetUpSliders() {
    m_speaker.control.SetRange(0, 100, FALSE);
    m_mic.control.SetRange(0, 100, FALSE);
    m_speaker.control.SetPos(m_speaker.position = 50);
    m_mic.control.SetPos(m_mic.position = 50);
}

void CVolumeSync::DeviceArrived() { SetTimer(m_panel.GetSafeHwnd(), kTimerApplyVolumes, 2000, nullptr); }

void CVolumeSync::DeviceRemoved() {
    KillTimer(m_panel.GetSafeHwnd(), kTimerPollVolumes);
    m_speaker.control.EnableWindow(m_speaker.enabled = false);
    m_mic.control.EnableWindow(m_mic.enabled = false);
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
    DebugLine(debugger_line::kVolumesSet, speaker, mic);
    SetTimer(m_panel.GetSafeHwnd(), kTimerPollVolumes, 1000, nullptr);
    Poll();
}

void CVolumeSync::Poll() {
    // The user is moving a slider: leave both alone this time.
    const HWND capture = GetCapture();
    if (capture && (capture == m_speaker.control.GetSafeHwnd() || capture == m_mic.control.GetSafeHwnd())) return;

    // A change whose end never came, as when the keyboard went elsewhere while a key was
    // down, is over: the user's value goes out before the device's can replace it.
    EndAbandonedChange(m_speaker, true);
    EndAbandonedChange(m_mic, false);

    int speaker = -1, mic = -1;
    m_library.GetVolumes(&speaker, &mic);
    DebugLine(debugger_line::kVolumesPolled, speaker, mic);

    ShowVolume(m_speaker, speaker);
    ShowVolume(m_mic, mic);
}

void CVolumeSync::EndAbandonedChange(Slider& slider, bool speaker) {
    if (slider.changed && GetFocus() != slider.control.GetSafeHwnd()) Commit(slider, speaker);
}

void CVolumeSync::ShowVolume(Slider& slider, int volume) {
    // A change the device has not been told of yet (a key held down) stays as the user set it.
    if (slider.changed) return;
    // Enabling an enabled slider or setting the position it has would repaint it for nothing,
    // every second.
    const bool enable = volume != -1;
    if (enable != slider.enabled) {
        slider.control.EnableWindow(enable);
        slider.enabled = enable;
        m_newlyEnabled = m_newlyEnabled || enable;
    }
    if (enable && volume != slider.position) slider.control.SetPos(slider.position = volume);
}

bool CVolumeSync::TakeNewlyEnabled() {
    const bool enabled = m_newlyEnabled;
    m_newlyEnabled = false;
    return enabled;
}

CVolumeSync::Slider* CVolumeSync::Find(HWND control) {
    if (control && control == m_speaker.control.GetSafeHwnd()) return &m_speaker;
    if (control && control == m_mic.control.GetSafeHwnd()) return &m_mic;
    return nullptr;
}

HWND CVolumeSync::FocusTarget() const {
    if (m_speaker.enabled) return m_speaker.control.GetSafeHwnd();
    if (m_mic.enabled) return m_mic.control.GetSafeHwnd();
    return nullptr;
}

void CVolumeSync::SliderScrolled(HWND control, int code) {
    Slider* slider = Find(control);
    if (!slider) return;
    if (code != TB_ENDTRACK) {
        // Keys, the wheel, a click on the track, the thumb dragged: the position is the user's.
        slider->changed = true;
        return;
    }
    // A key let go ends its change. So does the mouse let go, but its NM_RELEASEDCAPTURE,
    // which sends the volume itself, may come after this: the change is sent once the
    // slider's message is over, if it is still unsent then.
    if (slider->changed && GetCapture() != control) RequestCommit();
}

void CVolumeSync::SliderReleased(bool speaker) {
    // Letting go of the mouse sends the volume even when the thumb did not move; the
    // TB_ENDTRACK of the same release then finds nothing left to send.
    Slider& slider = speaker ? m_speaker : m_mic;
    slider.changed = false;
    SendAndSave(speaker);
}

void CVolumeSync::RequestCommit() {
    if (m_commitPosted) return;
    m_commitPosted = PostMessageW(m_panel.GetSafeHwnd(), kMsgCommitVolumes, 0, 0) != FALSE;
    if (!m_commitPosted) CommitChanges();
}

void CVolumeSync::CommitChanges() {
    m_commitPosted = false;
    Commit(m_speaker, true);
    Commit(m_mic, false);
}

void CVolumeSync::Commit(Slider& slider, bool speaker) {
    // Held by the mouse again already: its own release sends it.
    if (!slider.changed || GetCapture() == slider.control.GetSafeHwnd()) return;
    slider.changed = false;
    SendAndSave(speaker);
}

void CVolumeSync::SendAndSave(bool speaker) {
    Slider& slider = speaker ? m_speaker : m_mic;
    const int position = slider.position = slider.control.GetPos();
    if (speaker)
        m_library.SetVolumes(position, -1);
    else
        m_library.SetVolumes(-1, position);
    wchar_t text[16];
    FormatText(text, 16, L"%d", position);
    WriteIniString(szUserIniPath, L"Device", speaker ? L"iSpkVolume" : L"iMicVolume", text);
}
