#include "device/DeviceLibrary.h"
#include "ids.h"

namespace {
// The operation in `module`, or null without a module.
template <class Operation>
typename Operation::Fn Lookup(HMODULE module) {
    return module ? FindDeviceOperation<Operation>(module) : nullptr;
}
}  // namespace

CDeviceLibrary::~CDeviceLibrary() { Free(); }

void CDeviceLibrary::Attach(HMODULE module) {
    m_module.Reset(module);
    m_getVolumes = Lookup<GetVolumesOperation>(module);
    m_setVolumes = Lookup<SetVolumesOperation>(module);
}

HWND CDeviceLibrary::Install(HWND panel) {
    auto install = Lookup<InstallTelvarionOperation>(m_module.Get());
    m_window = install ? install(panel) : nullptr;
    return m_window;
}

void CDeviceLibrary::Uninstall() {
    if (auto uninstall = Lookup<UninstallTelvarionOperation>(m_module.Get())) uninstall();
}

void CDeviceLibrary::GetVolumes(int* speaker, int* mic) const {
    if (m_getVolumes) m_getVolumes(speaker, mic);
}

void CDeviceLibrary::SetVolumes(int speaker, int mic) const {
    if (m_setVolumes) m_setVolumes(speaker, mic);
}

// Without a library window there is nobody to tell; a null target would reach this thread's
// own queue instead.
void CDeviceLibrary::PostOptions() const {
    if (m_window) PostMessageW(m_window, WM_DEVLIB_POPUP_OPTIONS, 0, 0);
}

void CDeviceLibrary::SendLanguageFile(const wchar_t* path) const {
    if (m_window) SendMessageW(m_window, WM_DEVLIB_LANGUAGE_FILE, reinterpret_cast<WPARAM>(path), 0);
}

void CDeviceLibrary::Free() {
    m_module.Reset();
    m_getVolumes = nullptr;
    m_setVolumes = nullptr;
}
