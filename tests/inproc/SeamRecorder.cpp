/*
 * Replaces the process-wide platform call table with functions that record each tray, shell,
 * message-box and debug call into the live SeamRecorder and answer at once. SeamTap can sit in
 * front of whatever table is installed. Recorders and taps each copy the table they found and put
 * it back in their destructors, so they must be destroyed in the reverse order of their
 * construction. The table holds plain function pointers and carries no context, so each
 * replacement finds its owner through a file-level pointer. For that reason only one recorder and
 * one tap can be active at a time.
 */
#include "tests/inproc/SeamRecorder.h"

namespace {
SeamRecorder* g_current = nullptr;
SeamTap* g_tap = nullptr;

std::wstring TextOrNull(LPCWSTR s) { return s ? std::wstring(s) : std::wstring(L"(null)"); }

BOOL WINAPI RecordTray(DWORD message, PNOTIFYICONDATAW data) {
    // There is no null check: the table points here only between a recorder's constructor and its
    // destructor.
    SeamRecorder* r = g_current;
    // The tip is read up to its first null or up to the 128 units of szTip, so an unterminated tip
    // is never read past its array.
    r->tray.push_back({message, data->cbSize, data->hWnd, data->uID, data->uFlags, data->uCallbackMessage, data->hIcon,
                       std::wstring(data->szTip, wcsnlen(data->szTip, 128))});
    // Setting trayResult to FALSE makes every tray call look refused, which is how the reliability
    // tests start the panel with no taskbar.
    return r->trayResult;
}

HINSTANCE WINAPI RecordShell(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show) {
    g_current->shell.push_back(
        {owner, TextOrNull(verb), TextOrNull(file), TextOrNull(parameters), TextOrNull(directory), show});
    // ShellExecute counts any value above 32 as success, so 42 lets the program carry on as if the
    // launch had worked.
    return reinterpret_cast<HINSTANCE>(42);
}

int WINAPI RecordBox(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
    g_current->boxes.push_back({text ? text : L"", caption ? caption : L"", type});
    // Returning IDOK at once means no test ever blocks on a modal box.
    return IDOK;
}

void WINAPI RecordDebug(LPCWSTR text) { g_current->debug.push_back(text ? text : L""); }

LANGID WINAPI AnswerLanguage() { return g_current->systemLanguage; }

// The theme is the test's to choose; every other parameter is the session's.
BOOL WINAPI AnswerParameters(UINT action, UINT param, PVOID data, UINT winIni) {
    // Only SPI_GETHIGHCONTRAST is answered here; every other action goes to the session's real
    // SystemParametersInfoW.
    if (action != SPI_GETHIGHCONTRAST) return SystemParametersInfoW(action, param, data, winIni);
    auto* contrast = static_cast<HIGHCONTRASTW*>(data);
    // A null structure, or a cbSize other than the structure's own size, fails the call and leaves
    // the structure untouched.
    if (!contrast || contrast->cbSize != sizeof *contrast) return FALSE;
    contrast->dwFlags = g_current->highContrast ? HCF_HIGHCONTRASTON | HCF_AVAILABLE : HCF_AVAILABLE;
    contrast->lpszDefaultScheme = nullptr;
    return TRUE;
}
}  // namespace

// m_saved is copied before the table is overwritten, so the destructor restores whatever was
// there, including another hook.
SeamRecorder::SeamRecorder() : m_saved(Platform()) {
    g_current = this;
    // This brace list fills PlatformCalls in declaration order: tray, shell, message box, debug
    // output, system language, then system parameters.
    Platform() = {&RecordTray, &RecordShell, &RecordBox, &RecordDebug, &AnswerLanguage, &AnswerParameters};
}

SeamRecorder::~SeamRecorder() {
    Platform() = m_saved;
    g_current = nullptr;
}

SeamRecorder* SeamRecorder::Current() { return g_current; }

size_t SeamRecorder::CountTray(DWORD message) const {
    size_t n = 0;
    // The comparison gives a bool, which adds as 0 or 1.
    for (const auto& call : tray) n += call.message == message;
    return n;
}

bool SeamRecorder::HasDebugLine(const std::wstring& fragment) const {
    for (const auto& line : debug)
        if (line.find(fragment) != std::wstring::npos) return true;
    return false;
}

void SeamRecorder::Clear() {
    tray.clear();
    shell.clear();
    boxes.clear();
    debug.clear();
}

HICON SeamRecorder::LastIcon() const {
    HICON icon = nullptr;
    for (const TrayCall& call : tray)
        if (call.message == NIM_MODIFY && (call.uFlags & NIF_ICON)) icon = call.hIcon;
    return icon;
}

// m_next keeps the table as it stood, so each hook forwards to the recorder or to the system
// functions beneath it.
SeamTap::SeamTap() : m_next(Platform()) {
    g_tap = this;
    // Only these three entries are hooked; the message box, language and parameter entries keep
    // whatever was installed before.
    Platform().ShellNotifyIcon = &Tray;
    Platform().ShellExecute = &Shell;
    Platform().OutputDebugString = &Debug;
}

SeamTap::~SeamTap() {
    Platform() = m_next;
    g_tap = nullptr;
}

BOOL WINAPI SeamTap::Tray(DWORD message, PNOTIFYICONDATAW data) {
    SeamTap* tap = g_tap;
    // The listener sees the call before it is forwarded, so it observes what the program passed,
    // whatever the next layer answers.
    if (tap->onTray) tap->onTray(message, *data);
    return tap->m_next.ShellNotifyIcon(message, data);
}

HINSTANCE WINAPI SeamTap::Shell(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory,
                                INT show) {
    SeamTap* tap = g_tap;
    if (tap->onShell)
        tap->onShell({owner, TextOrNull(verb), TextOrNull(file), TextOrNull(parameters), TextOrNull(directory), show});
    return tap->m_next.ShellExecute(owner, verb, file, parameters, directory, show);
}

void WINAPI SeamTap::Debug(LPCWSTR text) {
    SeamTap* tap = g_tap;
    if (tap->onDebug) tap->onDebug(text ? text : L"");
    tap->m_next.OutputDebugString(text);
}
