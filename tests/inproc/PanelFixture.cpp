/*
 * Sets up an in-process panel for one test and tears it down again. The constructor installs the
 * sample tree and resets the program's globals. Start prepares the configuration, loads the
 * simulated device library twice (once for the fixture and once for the panel), installs the
 * language hook, creates the panel and pumps once. The other starters and Arrive all go through
 * Start. The destructor undoes this in reverse order and frees the fixture's library reference
 * last. The simulator's exports are looked up by name on each call, so when one is missing the
 * caller gets false, an empty journal or no action instead of a crash.
 */
#include "tests/inproc/PanelFixture.h"
#include "config/Configuration.h"
#include "i18n/LanguageSelection.h"
#include "device/DeviceLibraryContract.h"
#include "simulator/SimulatorControl.h"
#include "ui/PanelLook.h"

namespace {
// One of the simulator's own exports (SimulatorControl.h), by name.
template <class Fn>
Fn Export(HMODULE module, const char* name) {
    // GetProcAddress returns null for a missing export, so the result may be null and every caller
    // tests it before calling; the cast through void* turns the FARPROC into the wanted function
    // type.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
}  // namespace

PanelFixture::PanelFixture() {
    tree.InstallSample();
    // The device version and language path are process-wide, so they are reset here; otherwise one
    // test's device or language would carry into the next fixture.
    g_wDeviceVersion = 0;
    g_szLanguagePath[0] = L'\0';
    TakeQuitMessage();
}

PanelFixture::~PanelFixture() {
    // A panel that did not quit leaves the library started; stop it as the exit path would,
    // so the library's window does not outlive its module.
    if (panel && IsWindow(panel->LibraryWindow())) {
        if (auto uninstall = FindDeviceOperation<UninstallTelvarionOperation>(m_simulator)) uninstall();
    }
    // The window is destroyed before the panel object is released, the hook is removed after both,
    // and the pump runs once more. FreeLibrary comes last, so the module stays loaded while
    // anything torn down above could still call into it.
    if (Hwnd()) DestroyWindow(Hwnd());
    panel.reset();
    languages.RemoveHook();
    PumpFor(0);
    TakeQuitMessage();
    if (m_simulator) FreeLibrary(m_simulator);
}

bool PanelFixture::Start() {
    PrepareConfiguration();
    const std::wstring library = tree.Dir() + L"\\Telvarion.dll";
    // The fixture keeps a reference of its own, so it can drive the simulator after the panel
    // has freed its one.
    if (!m_simulator) m_simulator = LoadLibraryW(library.c_str());
    panel = std::make_unique<CTelvarionDlg>();
    panel->SetLibraryModule(LoadLibraryW(library.c_str()));
    languages.InstallHook();
    const bool created = panel->Create();
    PumpFor(0);
    return created;
}

bool PanelFixture::StartHidden() {
    CreateDirectoryW((tree.AppData() + L"\\Telvarion").c_str(), nullptr);
    CopyFileW(tree.InstallIni().c_str(), tree.UserIni().c_str(), FALSE);
    WritePrivateProfileStringW(L"Device", L"bHideTelvarionDlg", L"1", tree.UserIni().c_str());
    // The && stops early, so HideAtStart is asked only of a panel that was created.
    return Start() && panel->HideAtStart();
}

bool PanelFixture::StartShown() {
    if (!Start()) return false;
    KillTimer(Hwnd(), kTimerHideAtStart);
    return IsWindowVisible(Hwnd()) != FALSE;
}

bool PanelFixture::Arrive(const std::wstring& commands) {
    if (!Sim(commands)) return false;
    // PumpUntil waits at most 3000 ms for the arrival. The volumes timer is killed whether or not
    // the device arrived.
    const bool arrived = PumpUntil([&] { return panel->DevicePresent(); }, 3000);
    KillTimer(Hwnd(), kTimerApplyVolumes);
    return arrived;
}

bool PanelFixture::Sim(const std::wstring& commands) {
    auto command = Export<TelvarionSimCommandFn>(m_simulator, "TelvarionSimCommand");
    return command && command(commands.c_str());
}

std::wstring PanelFixture::Journal() const {
    auto journal = Export<TelvarionSimJournalFn>(m_simulator, "TelvarionSimJournal");
    if (!journal) return L"";
    // The buffer holds 70000 wide characters. When the returned length is negative or fills the
    // whole buffer, the length is taken from the first nul instead. For example, a return of 70000
    // falls back to wcslen.
    std::wstring text(70000, L'\0');
    const int length = journal(text.data(), static_cast<int>(text.size()));
    text.resize(length >= 0 && static_cast<size_t>(length) < text.size() ? length : wcslen(text.c_str()));
    return text;
}

void PanelFixture::ClearJournal() {
    if (auto clear = Export<TelvarionSimClearJournalFn>(m_simulator, "TelvarionSimClearJournal")) clear();
}

bool PanelFixture::WaitForJournal(const std::wstring& text, DWORD timeoutMs) {
    // The whole journal is fetched again at every poll, so text that appears partway through a
    // call is still found.
    return PumpUntil([&] { return Journal().find(text) != std::wstring::npos; }, timeoutMs);
}
