// The panel: the program's one main window. It starts the device library, turns the
// library's reports into the tray icon's picture and tooltip, keeps the adapter's volumes and
// its two sliders in step, answers the tray menu's commands, and is the program's one way out.
#pragma once
#include "device/DeviceLibrary.h"
#include "device/VolumeSync.h"
#include "framework/Dialog.h"
#include "tray/SystemIcon.h"
#include "ui/PanelLook.h"

class CLanguageManager;

// The device version number of the last adapter reported; 0 until one arrives.
extern WORD g_wDeviceVersion;

class CTelvarionDlg : public CDialog {
public:
    CTelvarionDlg();

    // Start-up hands over the loaded device library before the modal run; the panel keeps it
    // and frees it when its window is destroyed.
    void SetLibraryModule(HMODULE library) { m_library.Attach(library); }

    void UpdateStatusIcon();
    void HidePanel();
    // Shows the panel as the active window with a slider taking the keyboard.
    void ShowPanel();
    // Stops the library, optionally starts the sibling program, destroys the panel and ends
    // the message loop.
    void QuitApplication(bool launchSibling);
    void OnTrayCommand(WPARAM wp, LPARAM lp);

    // For tests and the tray: the state behind the tray icon.
    const CSystemIcon& TrayIcon() const { return m_trayIcon; }
    CVolumeSync& Volumes() { return m_volumes; }
    HWND LibraryWindow() const { return m_library.Window(); }
    bool SkypeOnline() const { return m_skypeOnline != 0; }
    bool DevicePresent() const { return m_devicePresent != 0; }
    bool OffHook() const { return m_offHook != 0; }
    bool AboutOpen() const { return m_aboutOpen != 0; }
    bool HideAtStart() const { return m_hideAtStart != 0; }
    bool WaitingForShell() const { return m_waitingForShell; }

protected:
    void DoDataExchange(CDataExchange& dx) override;
    // The panel's one dispatch: a case per message, each naming its handler.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
    BOOL OnInitDialog() override;
    // Enter and Escape never end the panel.
    void OnOK() override {}
    void OnCancel() override {}

private:
    bool CreateTrayIcon();
    // The initialisation after the tray icon: hiding, language, library, sliders, status.
    void FinishInitialisation(bool shellCameLate);
    void OnTaskbarCreated();
    void OpenAboutBox();
    void OpenLink(const wchar_t* key);

    // Gives the keyboard to a slider when neither has it and one can take it.
    void FocusSlider();

    // The device library's reports; false when the adapter was handed to the sibling program
    // and the panel is gone.
    bool OnDeviceReport(UINT msg, WPARAM wp);
    LRESULT OnNotify(WPARAM, LPARAM lp);
    LRESULT OnHScroll(WPARAM wp, LPARAM lp);
    LRESULT OnCommitVolumes(WPARAM, LPARAM);
    LRESULT OnActivate(WPARAM wp, LPARAM);
    LRESULT OnShowWindow(WPARAM wp, LPARAM);
    LRESULT OnSysColorChange(WPARAM, LPARAM);
    LRESULT OnSettingChange(WPARAM, LPARAM);
    // Repaints the sliders when a high-contrast theme came or went, or changed its colours.
    void FollowTheme(bool coloursChanged);
    LRESULT OnTrayNotify(WPARAM wp, LPARAM lp);
    LRESULT OnQueryEndSession(WPARAM, LPARAM);
    LRESULT OnEndSession(WPARAM wp, LPARAM);
    LRESULT OnDestroy(WPARAM, LPARAM);
    LRESULT OnClose(WPARAM, LPARAM);
    LRESULT OnTimer(WPARAM wp, LPARAM);
    LRESULT OnEraseBkgnd(WPARAM wp, LPARAM);
    LRESULT OnNcHitTest(WPARAM, LPARAM lp);
    LRESULT OnCtlColor(WPARAM, LPARAM lp);
    LRESULT OnLButtonDown(WPARAM wp, LPARAM lp);
    LRESULT OnSetCursor(WPARAM, LPARAM);
    LRESULT OnWindowPosChanging(WPARAM, LPARAM lp);

    CDeviceLibrary m_library;  // the library's window and module
    int m_devicePresent = 0;
    int m_skypeOnline = 0;
    int m_offHook = 0;
    int m_aboutOpen = 0;
    int m_hideAtStart = 0;
    bool m_waitingForShell = false;  // the tray icon could not be added yet
    CPanelLook m_look;               // the two slider brushes
    CSystemIcon m_trayIcon;
    CVolumeSync m_volumes;          // the two sliders and the volume timers
    HICON m_hIcon;                  // a shared resource icon: never destroyed
    CLanguageManager* m_languages;  // the process's manager, handed to the tray menu and the about box
};
