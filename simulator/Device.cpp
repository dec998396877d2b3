/*
 * Keeps the one simulated adapter state in a file-local DeviceState and changes it only through
 * these functions. Each device-side event sets its field, posts the matching report to the panel
 * when one is set, then calls the observer. Volume changes from either side notify only the
 * observer, and reading the volumes notifies nobody.
 */
#include "simulator/Device.h"

#include "resources/ids.h"

namespace sim {
namespace {

DeviceState g_state;
HWND g_panel = nullptr;
// Null until SetDeviceObserver is called, and Changed then does nothing.
void (*g_observer)() = nullptr;

void Changed() {
    if (g_observer) g_observer();
}

void Report(UINT message, WPARAM wp = 0) {
    // PostMessageW with a null window would land in this thread's own queue instead.
    if (g_panel) PostMessageW(g_panel, message, wp, 0);
}

int Clamp(int volume) { return volume < 0 ? 0 : volume > 100 ? 100 : volume; }

}  // namespace

const DeviceState& Device() { return g_state; }

void ResetDevice() {
    g_state = DeviceState{};
    Changed();
}

void SetReportWindow(HWND panel) { g_panel = panel; }

void SetDeviceObserver(void (*observer)()) { g_observer = observer; }

void SetOnline(bool online) {
    g_state.online = online;
    Report(online ? WM_DEVLIB_SKYPE_ONLINE : WM_DEVLIB_SKYPE_OFFLINE);
    Changed();
}

void Arrive(unsigned long number) {
    g_state.present = true;
    // The model keeps only the low 16 bits, while wParam keeps the whole number: 0x12340200 stores
    // version 0x0200.
    g_state.version = static_cast<unsigned short>(number & 0xFFFF);
    Report(WM_DEVLIB_DEVICE_ARRIVED, number);
    Changed();
}

void Remove() {
    g_state.present = false;
    Report(WM_DEVLIB_DEVICE_REMOVED);
    Changed();
}

void SetOffHook(bool offHook) {
    g_state.offHook = offHook;
    Report(offHook ? WM_DEVLIB_OFFHOOK : WM_DEVLIB_ONHOOK);
    Changed();
}

void SetDeviceVolumes(int speaker, int mic) {
    g_state.speaker = speaker;
    g_state.mic = mic;
    Changed();
}

void ProgramSetVolumes(int speaker, int mic) {
    // Without an adapter the call changes nothing and does not notify the observer.
    if (!g_state.present) return;
    // A volume the adapter lacks cannot be brought into being from the program's side.
    if (speaker != -1 && g_state.speaker != kNoVolume) g_state.speaker = Clamp(speaker);
    // A -1 means leave as is; any other value is clamped, so 150 becomes 100 and -5 becomes 0.
    if (mic != -1 && g_state.mic != kNoVolume) g_state.mic = Clamp(mic);
    Changed();
}

void ProgramGetVolumes(int* speaker, int* mic) {
    // Without an adapter the caller's variables keep whatever they held before the call.
    if (!g_state.present) return;
    if (speaker && g_state.speaker != kNoVolume) *speaker = g_state.speaker;
    if (mic && g_state.mic != kNoVolume) *mic = g_state.mic;
}

}  // namespace sim
