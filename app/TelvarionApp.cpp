#include "app/TelvarionApp.h"
#include "app/CleanupMode.h"
#include "app/DeviceLibraryLoader.h"
#include "app/IntegrityCheck.h"
#include "config/Configuration.h"
#include "device/TelvarionDlg.h"
#include "i18n/LanguageManager.h"
#include "platform/Platform.h"

#include <commctrl.h>
#include <objbase.h>
#include <cwchar>

namespace {
// Markers looked for anywhere in the command line, case-sensitively.
// The clean-up mode: the installer and uninstaller end running instances with it.
constexpr wchar_t kCleanupSwitch[] = L"*exit*";
// Start although an instance runs: callers that want a further instance of their own pass it.
constexpr wchar_t kFurtherInstanceSwitch[] = L"W4N";
}  // namespace

BOOL CTelvarionApp::InitInstance() {
    CoInitialize(nullptr);
    // The framework hosts no ActiveX controls, so there is no control container to enable.
    INITCOMMONCONTROLSEX icc = {8, ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);

    PrepareConfiguration();
    wchar_t title[kTextUnits] = L"";
    ReadAppString(L"SWText", title);

    const wchar_t* commandLine = GetCommandLineW();
    if (wcsstr(commandLine, kCleanupSwitch)) {
        RunCleanupMode(title);
        return FALSE;
    }

    if (m_instance.AnotherInstanceRuns() && !wcsstr(commandLine, kFurtherInstanceSwitch)) {
        ActivateRunningPanel(title);
        return FALSE;
    }

    if (!CheckResourceIntegrity()) return FALSE;

    CTelvarionDlg panel;
    HMODULE library = LoadDeviceLibrary();
    if (!library) {
        Platform().MessageBox(nullptr, L"Load Telvarion.dll Failed", AppName(), MB_OK);
        return FALSE;
    }
    panel.SetLibraryModule(library);

    CLanguageManager* languages = CLanguageManager::Instance();
    if (languages) languages->InstallHook();

    panel.DoModal();

    if (languages) languages->RemoveHook();
    return FALSE;
}

int CTelvarionApp::ExitInstance() {
    m_instance.Release();
    CoUninitialize();
    return CApplication::ExitInstance();
}
