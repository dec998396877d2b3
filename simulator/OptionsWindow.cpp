/*
 * Builds a small tool window whose check boxes, version field and two trackbars mirror the device
 * model, with one window at a time tracked in g_options. A click or slider move becomes command
 * text for RunCommandsNow, so the change is journalled and reported like a scripted one. The
 * model's observer then calls RefreshOptionsWindow, which redraws every control from Device().
 * RegisterOptionsClass must have run before OpenOptionsWindow, which also needs the simulator's
 * window as owner.
 */
#include "simulator/OptionsWindow.h"

#include "simulator/Commands.h"
#include "simulator/Device.h"
#include "simulator/SimulatorWindow.h"

#include <commctrl.h>
#include <cwchar>
#include <string>

namespace sim {
namespace {

enum ControlId {
    kOnline = 101,
    kAdapter,
    kVersion,
    kOffHook,
    kSpeakerLabel,
    kSpeaker,
    kMicLabel,
    kMic,
    kLanguage,
    kClose,
};

constexpr int kClientWidth = 280;
constexpr int kClientHeight = 276;
// ArrivalCommand's buffer adds two units to this: one for the terminator and one spare.
constexpr int kVersionChars = 6;  // "0x" and four hex digits

// Set in WM_CREATE rather than from CreateWindowExW's result, so Item works while the controls are
// being created.
HWND g_options = nullptr;

HWND Item(int id) { return GetDlgItem(g_options, id); }

HWND AddControl(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int width,
                int height) {
    HWND control = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
    // A stock font: shared by the system, so there is nothing to release afterwards.
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

void CreateControls(HWND window) {
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    const DWORD label = SS_LEFTNOWORDWRAP;
    AddControl(window, WC_BUTTONW, L"Skype online", check, kOnline, 10, 10, 260, 20);
    AddControl(window, WC_BUTTONW, L"Adapter connected", check, kAdapter, 10, 36, 140, 20);
    AddControl(window, WC_STATICW, L"Version (hex):", label, 0, 154, 39, 70, 16);
    HWND version = AddControl(window, WC_EDITW, L"", WS_BORDER | WS_TABSTOP, kVersion, 226, 36, 44, 20);
    // Six units hold a full "0x0200"; longer input is refused by the edit control itself.
    SendMessageW(version, EM_SETLIMITTEXT, kVersionChars, 0);
    AddControl(window, WC_BUTTONW, L"Handset off hook", check, kOffHook, 10, 62, 260, 20);
    AddControl(window, WC_STATICW, L"", label, kSpeakerLabel, 10, 94, 260, 16);
    AddControl(window, TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, kSpeaker, 10, 110, 260, 28);
    AddControl(window, WC_STATICW, L"", label, kMicLabel, 10, 146, 260, 16);
    AddControl(window, TRACKBAR_CLASSW, L"", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, kMic, 10, 162, 260, 28);
    AddControl(window, WC_STATICW, L"", label | SS_PATHELLIPSIS, kLanguage, 10, 204, 260, 16);
    AddControl(window, WC_BUTTONW, L"Close", BS_PUSHBUTTON | WS_TABSTOP, kClose, 190, 240, 80, 24);
    // Both sliders run 0..100 like the model's volumes, with a tick every 10, which gives 11
    // ticks.
    for (int id : {kSpeaker, kMic}) {
        SendMessageW(Item(id), TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        SendMessageW(Item(id), TBM_SETTICFREQ, 10, 0);
    }
}

void ShowVersion(unsigned short version) {
    wchar_t text[16];
    // Always four hex digits or more, so 0x200 shows as "0200"; the largest value, FFFF, fits the
    // buffer.
    swprintf(text, sizeof text / sizeof text[0], L"%04X", static_cast<unsigned>(version));
    SetWindowTextW(Item(kVersion), text);
}

void ShowVolume(int labelId, int sliderId, const wchar_t* name, int volume, bool present) {
    wchar_t text[64];
    if (volume == kNoVolume)
        swprintf(text, sizeof text / sizeof text[0], L"%ls: not available", name);
    else
        swprintf(text, sizeof text / sizeof text[0], L"%ls: %d", name, volume);
    SetWindowTextW(Item(labelId), text);
    // The trackbar stands for the adapter's own knob; with no adapter there is none to turn.
    EnableWindow(Item(sliderId), present && volume != kNoVolume);
    // An unavailable volume leaves the slider wherever it last stood.
    if (volume != kNoVolume) SendMessageW(Item(sliderId), TBM_SETPOS, TRUE, volume);
}

void Refresh() {
    const DeviceState& device = Device();
    // Setting a check or a trackbar position sends no notification, so this cannot loop back.
    CheckDlgButton(g_options, kOnline, device.online ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(g_options, kAdapter, device.present ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(g_options, kOffHook, device.offHook ? BST_CHECKED : BST_UNCHECKED);
    // The connected adapter's number is a fact, not a choice; the field is for the next one.
    if (device.present) ShowVersion(device.version);
    // The field is enabled only while no adapter is connected.
    EnableWindow(Item(kVersion), !device.present);
    ShowVolume(kSpeakerLabel, kSpeaker, L"Speaker volume", device.speaker, device.present);
    ShowVolume(kMicLabel, kMic, L"Microphone volume", device.mic, device.present);
    std::wstring language = L"Language file: ";
    // An empty path shows "(none yet)" instead.
    language += *LanguagePath() ? LanguagePath() : L"(none yet)";
    SetWindowTextW(Item(kLanguage), language.c_str());
}

std::wstring ArrivalCommand() {
    wchar_t text[kVersionChars + 2] = L"";
    // Reads at most seven units, which is the six the field allows and a terminator.
    GetWindowTextW(Item(kVersion), text, kVersionChars + 2);
    // The field is hex whether or not its text says so; the journal always shows "0x".
    const bool prefixed = text[0] == L'0' && (text[1] == L'x' || text[1] == L'X');
    // Either way exactly one "0x" leads: "200" gives "arrive 0x200", and "0x0200" gives "arrive
    // 0x0200".
    return std::wstring(L"arrive 0x") + (prefixed ? text + 2 : text);
}

void OnCommand(int id, int code) {
    // Only button clicks count; other notifications, such as those from the version field, are
    // ignored.
    if (code != BN_CLICKED) return;
    const bool checked = IsDlgButtonChecked(g_options, id) == BST_CHECKED;
    switch (id) {
    case kOnline:
        RunCommandsNow(checked ? L"online" : L"offline");
        break;
    case kAdapter:
        RunCommandsNow(checked ? ArrivalCommand() : L"remove");
        break;
    case kOffHook:
        RunCommandsNow(checked ? L"offhook" : L"onhook");
        break;
    case kClose:
        // WM_DESTROY clears g_options; the early return keeps Refresh away from the destroyed
        // window.
        DestroyWindow(g_options);
        return;
    default:
        return;
    }
    // A rejected command changed nothing, but the check box has already flipped itself.
    Refresh();
}

// Builds a full "volumes S M" command, with the other volume copied from the model. For example,
// the speaker slider at 70 with the mic at 50 gives "volumes 70 50".
void OnSlider(HWND slider) {
    const DeviceState& device = Device();
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    int speaker = device.speaker, mic = device.mic;
    if (slider == Item(kSpeaker))
        speaker = position;
    else if (slider == Item(kMic))
        mic = position;
    else
        return;
    // Several WM_HSCROLL messages can come for one position, so no command is run when the
    // position matches the model.
    if (speaker == device.speaker && mic == device.mic) return;
    wchar_t command[48];
    swprintf(command, sizeof command / sizeof command[0], L"volumes %d %d", speaker, mic);
    RunCommandsNow(command);
}

LRESULT CALLBACK OptionsProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        g_options = hwnd;
        CreateControls(hwnd);
        // Prefills the field before Refresh, which overwrites it only while an adapter is present.
        // Remove keeps the version, so the last adapter's number stays; before any arrival the
        // field shows 0200.
        ShowVersion(Device().version ? Device().version : 0x0200);
        Refresh();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_HSCROLL:
        // A null lParam would mean the window's own scroll bar, which it does not have.
        if (lp) OnSlider(reinterpret_cast<HWND>(lp));
        return 0;
    case WM_DESTROY:
        // Clears the handle only when it belongs to this window.
        if (hwnd == g_options) g_options = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

bool RegisterOptionsClass(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};
    // Loads the trackbar class, which must be done before any TRACKBAR_CLASSW control is created.
    InitCommonControlsEx(&controls);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = OptionsProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kOptionsClass;
    return RegisterClassExW(&wc) != 0;
}

void UnregisterOptionsClass(HINSTANCE instance) { UnregisterClassW(kOptionsClass, instance); }

bool OpenOptionsWindow() {
    if (!SimulatorWindow()) return false;
    if (!g_options) {
        const DWORD style = WS_CAPTION | WS_SYSMENU;
        const DWORD exStyle = WS_EX_TOOLWINDOW;
        RECT frame = {0, 0, kClientWidth, kClientHeight};
        // Grows the 280 by 276 client area to the outer size that the caption and frame need.
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        // Owned by the simulator's window, so it never outlives the installation.
        CreateWindowExW(exStyle, kOptionsClass, L"Telvarion simulator options", style, CW_USEDEFAULT, CW_USEDEFAULT,
                        frame.right - frame.left, frame.bottom - frame.top, SimulatorWindow(), nullptr,
                        ModuleInstance(), nullptr);
        // The handle comes from WM_CREATE, so a null here means creation failed.
        if (!g_options) return false;
    }
    ShowWindow(g_options, SW_SHOWNORMAL);
    SetForegroundWindow(g_options);
    return true;
}

void CloseOptionsWindow() {
    if (g_options) DestroyWindow(g_options);
    // Cleared here as well, in case DestroyWindow did not reach WM_DESTROY.
    g_options = nullptr;
}

void RefreshOptionsWindow() {
    if (g_options) Refresh();
}

}  // namespace sim
