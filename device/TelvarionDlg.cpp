#include "device/TelvarionDlg.h"
#include "config/Configuration.h"
#include "config/ProgramPath.h"
#include "device/DeviceStatus.h"
#include "framework/Application.h"
#include "framework/Text.h"
#include "i18n/LanguageManager.h"
#include "i18n/LanguageSelection.h"
#include "ids.h"
#include "platform/Platform.h"

WORD g_wDeviceVersion = 0;

namespace {
// Adapters with these device version numbers belong to the sibling program.
constexpr WORD kSiblingFirst = 0x0540;
constexpr WORD kSiblingLast = 0x056F;

// Sent to every top-level window when the shell (re)creates its taskbar.
UINT TaskbarCreatedMessage() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}
}  // namespace

CTelvarionDlg::CTelvarionDlg()
    : CDialog(IDD_TELVARION_DIALOG, nullptr),
      m_volumes(*this, m_library),
      m_hIcon(LoadIconW(AppInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME))),
      m_languages(CLanguageManager::Instance()) {}

void CTelvarionDlg::DoDataExchange(CDataExchange& dx) { m_volumes.BindSliders(dx); }

BOOL CTelvarionDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // A second start of the program finds this panel by its title.
    wchar_t title[kTextUnits] = L"";
    ReadAppString(L"SWText", title);
    SetWindowTextW(m_hWnd, title);

    m_look.Apply(m_hWnd, m_volumes.SpeakerSlider(), m_volumes.MicSlider());

    m_trayIcon.SetLanguageManager(m_languages);
    // Without the shell's taskbar (a logon start can come before it) the panel stays as it is
    // and the rest waits for the shell's "TaskbarCreated".
    m_waitingForShell = !CreateTrayIcon();
    if (!m_waitingForShell) FinishInitialisation(false);
    return TRUE;
}

bool CTelvarionDlg::CreateTrayIcon() {
    wchar_t tooltip[kTextUnits] = L"";
    ReadIniString(szUserIniPath, szAppSection, L"Software", L"", tooltip, kTextUnits);
    return m_trayIcon.Create(this, WM_TRAYICON_NOTIFY, tooltip, m_hIcon, IDR_TRAYMENU) != FALSE;
}

void CTelvarionDlg::FinishInitialisation(bool shellCameLate) {
    wchar_t hide[kTextUnits] = L"";
    ReadIniIfExists(szUserIniPath, L"Device", L"bHideTelvarionDlg", hide);
    if (wcscmp(hide, L"1") != 0)
        SetTimer(m_hWnd, kTimerHideAtStart, 2000, nullptr);
    else if (shellCameLate)
        HidePanel();  // already shown: swallowing later show requests would only eat the user's
    else
        m_hideAtStart = 1;

    SelectStartupLanguage();
    UpdateStatusIcon();

    if (!m_library.Install(m_hWnd))
        Platform().MessageBox(m_hWnd, L"InstallTelvarion Failed", AfxGetApp() ? AfxGetApp()->AppName() : L"", MB_OK);
    m_library.SendLanguageFile(g_szLanguagePath);

    m_volumes.SetUpSliders();

    UpdateStatusIcon();
}

void CTelvarionDlg::UpdateStatusIcon() {
    const StatusPresentation status = PresentStatus(m_skypeOnline, m_devicePresent, m_offHook);

    // A path that does not fit names no file: the icon then shows empty rather than wrong.
    wchar_t path[kTextUnits];
    ProgramFile(path, L"Resource", status.iconFile);

    wchar_t tooltip[kTextUnits] = L"";
    ReadIniIfExists(g_szLanguagePath, L"Tooltip", status.tooltipKey, tooltip);

    m_trayIcon.SetIconFromFile(path);
    m_trayIcon.SetTooltip(tooltip);
}

void CTelvarionDlg::HidePanel() {
    ShowWindow(SW_HIDE);
    UpdateWindow(m_hWnd);
}

void CTelvarionDlg::ShowPanel() {
    ShowWindow(SW_SHOW);
    SetForegroundWindow(m_hWnd);
    FocusSlider();
}

void CTelvarionDlg::FocusSlider() {
    const HWND focus = GetFocus();
    if (focus && (focus == m_volumes.SpeakerSlider() || focus == m_volumes.MicSlider())) return;
    if (const HWND target = m_volumes.FocusTarget()) SetFocus(target);
}

// A switch rather than a table of handlers: every message the panel answers is read in one
// place, a message handled twice does not compile, and the device library's reports, which
// go on to the default handling after the panel's, read as they run.
LRESULT CTelvarionDlg::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_DEVLIB_SKYPE_ONLINE:
    case WM_DEVLIB_SKYPE_OFFLINE:
    case WM_DEVLIB_DEVICE_ARRIVED:
    case WM_DEVLIB_DEVICE_REMOVED:
    case WM_DEVLIB_OFFHOOK:
    case WM_DEVLIB_ONHOOK:
        if (!OnDeviceReport(msg, wp)) return 0;
        return DefWindowProc(msg, wp, lp);
    case WM_TRAYICON_COMMAND:
        OnTrayCommand(wp, lp);
        return DefWindowProc(msg, wp, lp);
    case WM_TRAYICON_NOTIFY:
        return OnTrayNotify(wp, lp);
    case WM_QUIT:
        // Wine hands a WM_QUIT posted to the panel (by the clean-up mode of another process)
        // to the window procedure while a tray menu runs, rather than to the menu's loop. It
        // is the quit all the same: close the menu and end the run.
        EndMenu();
        PostQuitMessage(static_cast<int>(wp));
        return 0;
    case WM_NOTIFY:
        return OnNotify(wp, lp);
    case WM_HSCROLL:
        return OnHScroll(wp, lp);
    case kMsgCommitVolumes:
        return OnCommitVolumes(wp, lp);
    case WM_TIMER:
        return OnTimer(wp, lp);
    case WM_ACTIVATE:
        return OnActivate(wp, lp);
    case WM_SHOWWINDOW:
        return OnShowWindow(wp, lp);
    case WM_SYSCOLORCHANGE:
        return OnSysColorChange(wp, lp);
    case WM_SETTINGCHANGE:
        return OnSettingChange(wp, lp);
    case WM_QUERYENDSESSION:
        return OnQueryEndSession(wp, lp);
    case WM_ENDSESSION:
        return OnEndSession(wp, lp);
    case WM_CLOSE:
        return OnClose(wp, lp);
    case WM_DESTROY:
        return OnDestroy(wp, lp);
    case WM_ERASEBKGND:
        return OnEraseBkgnd(wp, lp);
    case WM_NCHITTEST:
        return OnNcHitTest(wp, lp);
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return OnCtlColor(wp, lp);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(wp, lp);
    case WM_SETCURSOR:
        return OnSetCursor(wp, lp);
    case WM_WINDOWPOSCHANGING:
        return OnWindowPosChanging(wp, lp);
    default:
        if (msg == TaskbarCreatedMessage()) OnTaskbarCreated();
        return CDialog::WindowProc(msg, wp, lp);
    }
}

bool CTelvarionDlg::OnDeviceReport(UINT msg, WPARAM wp) {
    switch (msg) {
    case WM_DEVLIB_SKYPE_ONLINE:
    case WM_DEVLIB_SKYPE_OFFLINE:
        m_skypeOnline = msg == WM_DEVLIB_SKYPE_ONLINE;
        UpdateStatusIcon();
        break;
    case WM_DEVLIB_DEVICE_ARRIVED:
        g_wDeviceVersion = LOWORD(wp);
        if (g_wDeviceVersion >= kSiblingFirst && g_wDeviceVersion <= kSiblingLast) {
            QuitApplication(true);
            return false;
        }
        m_devicePresent = 1;
        UpdateStatusIcon();
        m_volumes.DeviceArrived();
        break;
    case WM_DEVLIB_DEVICE_REMOVED:
        m_volumes.DeviceRemoved();
        m_devicePresent = 0;
        UpdateStatusIcon();
        break;
    case WM_DEVLIB_OFFHOOK:
    case WM_DEVLIB_ONHOOK:
        m_offHook = msg == WM_DEVLIB_OFFHOOK;
        UpdateStatusIcon();
        break;
    default:
        break;
    }
    return true;
}

void CTelvarionDlg::OnTaskbarCreated() {
    if (m_waitingForShell) {
        // The shell has come up after the program: now the icon, and everything after it.
        if (!CreateTrayIcon()) return;
        m_waitingForShell = false;
        FinishInitialisation(true);
    } else {
        // The shell restarted (it crashed or was restarted): without the icon the hidden
        // panel could not be reached again.
        m_trayIcon.Restore();
    }
}

LRESULT CTelvarionDlg::OnTimer(WPARAM wp, LPARAM) {
    switch (wp) {
    case kTimerHideAtStart:
    case kTimerHide:
        HidePanel();
        KillTimer(m_hWnd, wp);
        break;
    default:
        if (!m_volumes.OnTimer(wp)) return Default();
        // A poll may have enabled a slider while the panel is in front with nothing focused.
        if (m_volumes.TakeNewlyEnabled() && IsWindowVisible() && GetActiveWindow() == m_hWnd) FocusSlider();
        break;
    }
    return 0;
}

LRESULT CTelvarionDlg::OnHScroll(WPARAM wp, LPARAM lp) {
    m_volumes.SliderScrolled(reinterpret_cast<HWND>(lp), LOWORD(wp));
    return 0;
}

LRESULT CTelvarionDlg::OnCommitVolumes(WPARAM, LPARAM) {
    m_volumes.CommitChanges();
    return 0;
}

LRESULT CTelvarionDlg::OnActivate(WPARAM wp, LPARAM) {
    // The dialog manager puts back the control that had the keyboard; a first activation, or
    // one after the adapter came, finds none.
    const LRESULT result = Default();
    if (LOWORD(wp) != WA_INACTIVE) FocusSlider();
    return result;
}

LRESULT CTelvarionDlg::OnShowWindow(WPARAM wp, LPARAM) {
    const LRESULT result = Default();
    // Shown again while it is still the active window: no activation follows.
    if (wp && GetActiveWindow() == m_hWnd) FocusSlider();
    return result;
}

LRESULT CTelvarionDlg::OnSysColorChange(WPARAM, LPARAM) {
    const LRESULT result = Default();
    // The sliders are common controls: they hear of new system colours from their parent.
    ::SendMessageW(m_volumes.SpeakerSlider(), WM_SYSCOLORCHANGE, 0, 0);
    ::SendMessageW(m_volumes.MicSlider(), WM_SYSCOLORCHANGE, 0, 0);
    FollowTheme(true);
    return result;
}

LRESULT CTelvarionDlg::OnSettingChange(WPARAM, LPARAM) {
    const LRESULT result = Default();
    FollowTheme(false);
    return result;
}

void CTelvarionDlg::FollowTheme(bool coloursChanged) {
    // A theme switched on or off, or new colours of the theme in force, repaint the sliders.
    if (!m_look.FollowTheme() && !(coloursChanged && m_look.HighContrast())) return;
    RedrawWindow(m_volumes.SpeakerSlider(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    RedrawWindow(m_volumes.MicSlider(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

LRESULT CTelvarionDlg::OnNotify(WPARAM, LPARAM lp) {
    // A slider let go by the mouse; every other notification gets the default handling.
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
    const bool slider = header->idFrom == IDC_SLIDER_SPEAKER || header->idFrom == IDC_SLIDER_MIC;
    if (header->code != static_cast<UINT>(NM_RELEASEDCAPTURE) || !slider) return Default();
    m_volumes.SliderReleased(header->idFrom == IDC_SLIDER_SPEAKER);
    return 0;
}

LRESULT CTelvarionDlg::OnEraseBkgnd(WPARAM wp, LPARAM) {
    Default();
    return m_look.PaintBackground(m_hWnd, reinterpret_cast<HDC>(wp));
}

LRESULT CTelvarionDlg::OnNcHitTest(WPARAM, LPARAM lp) { return CPanelLook::HitTest(m_hWnd, lp, Default()); }

LRESULT CTelvarionDlg::OnCtlColor(WPARAM, LPARAM lp) {
    const LRESULT fallback = Default();
    HBRUSH brush = m_look.SliderBrush(GetDlgCtrlID(reinterpret_cast<HWND>(lp)));
    return brush ? reinterpret_cast<LRESULT>(brush) : fallback;
}

LRESULT CTelvarionDlg::OnLButtonDown(WPARAM wp, LPARAM lp) {
    if (CPanelLook::LeftButtonHides(wp, lp)) HidePanel();
    return Default();
}

LRESULT CTelvarionDlg::OnSetCursor(WPARAM, LPARAM) { return CPanelLook::SetHotSpotCursor(m_hWnd) ? TRUE : Default(); }

LRESULT CTelvarionDlg::OnWindowPosChanging(WPARAM, LPARAM lp) {
    if (!m_hideAtStart) return Default();
    m_look.HoldHidden(reinterpret_cast<WINDOWPOS*>(lp));
    return 0;
}
