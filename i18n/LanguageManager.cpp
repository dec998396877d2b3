#include "i18n/LanguageManager.h"

#include "framework/Text.h"

#include <shlwapi.h>

#include <cwchar>

namespace {
CLanguageManager* g_manager = nullptr;

const wchar_t kWindowSection[] = L"WindowText";
const wchar_t kMenuSection[] = L"MenuText";

// Menus come from the window system, not from us; a menu that (directly or not) contains
// itself must not recurse for ever.
constexpr int kMaxMenuDepth = 32;

// GetMenu of a child window answers with its control id, so only top-level windows count.
HMENU TopLevelMenu(HWND hwnd) {
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) return nullptr;
    HMENU menu = GetMenu(hwnd);
    return menu && IsMenu(menu) ? menu : nullptr;
}

void Invalidate(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE); }

// The item's text: its length first, without a buffer, then the text itself.
bool ReadMenuItemText(HMENU menu, int position, HeapText* text) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU | MIIM_STRING;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return false;
    const size_t units = static_cast<size_t>(info.cch) + 1;
    info.dwTypeData = text->Buffer(units);
    info.cch = static_cast<UINT>(units);
    const bool read = GetMenuItemInfoW(menu, position, TRUE, &info) != FALSE;
    if (!read) text->Clear();
    return read;
}

// The entry in `entries` whose handle is `handle`, or entries.end().
template <class Entry, class Handle>
Entry* FindEntry(HeapArray<Entry>& entries, Handle handle, Handle Entry::*member) {
    Entry* entry = entries.begin();
    while (entry != entries.end() && entry->*member != handle) ++entry;
    return entry;
}

// The one walk over a menu and its submenus, depth first and at most kMaxMenuDepth deep.
// `enter(menu)` is called as each menu is reached and answers how many of its items to
// visit; then each item's submenu is walked before `visit(menu, position, submenu)` handles
// the item itself, so that a visit's lookup is used before any other lookup can replace it.
template <class Enter, class Visit>
void WalkMenu(HMENU menu, Enter&& enter, Visit&& visit, int depth = 0) {
    if (depth > kMaxMenuDepth) return;
    const int count = enter(menu);
    for (int position = 0; position < count; ++position) {
        HMENU submenu = GetSubMenu(menu, position);
        if (submenu) WalkMenu(submenu, enter, visit, depth + 1);
        visit(menu, position, submenu);
    }
}

// `mask` is MIIM_STRING alone, or with MIIM_SUBMENU and the item's own submenu handed back.
void SetMenuItemText(HMENU menu, int position, const wchar_t* text, UINT mask, HMENU submenu) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = mask;
    info.hSubMenu = submenu;
    info.dwTypeData = const_cast<wchar_t*>(text);
    SetMenuItemInfoW(menu, position, TRUE, &info);
}
}  // namespace

void FormatWindowText(const wchar_t* value, wchar_t* out, size_t units) {
    if (!out || units == 0) return;
    size_t used = 0;
    // Translators write "%%" for a percent sign, as in a printf format; since the text is
    // never given arguments, any other percent sequence can only be a mistake in the file,
    // and showing it as written is the one reading that cannot touch memory.
    for (const wchar_t* p = value ? value : L""; *p && used + 1 < units; ++p) {
        if (p[0] == L'%' && p[1] == L'%') ++p;
        out[used++] = *p;
    }
    out[used] = L'\0';
}

CLanguageManager::CLanguageManager() { g_manager = this; }

CLanguageManager::~CLanguageManager() {
    if (g_manager == this) g_manager = nullptr;
}

CLanguageManager* CLanguageManager::Instance() { return g_manager; }

bool CLanguageManager::InstallHook() {
    // The module is the one that holds the hook procedure, which need not be the executable
    // when this code is linked into something else.
    MEMORY_BASIC_INFORMATION region = {};
    HMODULE module = nullptr;
    if (VirtualQuery(reinterpret_cast<const void*>(&CLanguageManager::CallWndHookProc), &region, sizeof region))
        module = static_cast<HMODULE>(region.AllocationBase);
    m_hook.Reset(SetWindowsHookExW(WH_CALLWNDPROC, &CLanguageManager::CallWndHookProc, module, GetCurrentThreadId()));
    return static_cast<bool>(m_hook);
}

LRESULT CALLBACK CLanguageManager::CallWndHookProc(int code, WPARAM wp, LPARAM lp) {
    CLanguageManager* self = g_manager;
    // A negative code belongs to the hook chain alone.
    if (self && code >= 0 && lp) {
        const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lp);
        if (sent->message == WM_CREATE)
            self->TranslateWindow(sent->hwnd);
        else if (sent->message == WM_DESTROY)
            self->ForgetWindow(sent->hwnd);
    }
    return CallNextHookEx(self ? self->m_hook.Get() : nullptr, code, wp, lp);
}

const wchar_t* CLanguageManager::LookUpText(const wchar_t* section, const wchar_t* text) {
    // A null section or key would make the INI function list names instead of looking up.
    if (!section || !text) {
        m_lookup[0] = L'\0';
        return m_lookup;
    }
    GetPrivateProfileStringW(section, text, text, m_lookup, kTextUnits, m_currentFile);
    return m_lookup;
}

bool CLanguageManager::SetCurrentFile(const wchar_t* path) {
    bool fits = false;
    if (path && PathIsRelativeW(path)) {
        const DWORD length = GetFullPathNameW(path, kTextUnits, m_currentFile, nullptr);
        fits = length > 0 && length < kTextUnits;
    } else if (path) {
        fits = CopyText(m_currentFile, path);
    }
    // A cut path would name some other file, perhaps one that exists. An empty one makes the
    // load fail and every later lookup find nothing, the same as any other failed load.
    if (!fits) m_currentFile[0] = L'\0';
    return fits;
}

bool CLanguageManager::LoadLanguageFile(const wchar_t* path) {
    if (!SetCurrentFile(path) || !PathFileExistsW(m_currentFile)) return false;

    // Setting a text sends WM_SETTEXT, and whatever a window does then may create or destroy
    // windows of this thread and so change the registry under us: walk a list of handles.
    for (HWND hwnd : RegisteredWindows()) {
        const auto entry = FindWindowEntry(hwnd);
        if (entry == m_windows.end()) continue;  // forgotten meanwhile
        HeapText untranslated;
        untranslated.Assign(entry->text.Get());
        ShowTranslatedText(hwnd, untranslated.Get());
        if (HMENU menu = TopLevelMenu(hwnd)) RetranslateMenu(menu);
    }
    return true;
}

void CLanguageManager::ShowTranslatedText(HWND hwnd, const wchar_t* untranslated) {
    wchar_t shown[kTextUnits];
    FormatWindowText(LookUpText(kWindowSection, untranslated), shown, kTextUnits);
    SetWindowTextW(hwnd, shown);
    Invalidate(hwnd);
}

bool CLanguageManager::TranslateWindow(HWND hwnd) {
    const int units = GetWindowTextLengthW(hwnd) + 1;
    if (units > 1) {
        HeapText text;
        if (GetWindowTextW(hwnd, text.Buffer(static_cast<size_t>(units)), units) <= 0) text.Clear();
        if (!text.Empty()) {
            const auto entry = FindWindowEntry(hwnd);
            if (entry != m_windows.end()) {
                entry->text.Assign(text.Get());
            } else {
                WindowEntry added{hwnd, {}};
                added.text.Assign(text.Get());
                m_windows.Append(std::move(added));
            }
            ShowTranslatedText(hwnd, text.Get());
        }
    }
    if (HMENU menu = TopLevelMenu(hwnd)) RegisterMenu(menu);
    return true;
}

void CLanguageManager::ForgetWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return;
    const auto entry = FindWindowEntry(hwnd);
    if (entry != m_windows.end()) {
        // Out of the registry first: WM_SETTEXT may lead back here.
        const HeapText untranslated = std::move(entry->text);
        m_windows.Erase(entry);
        SetWindowTextW(hwnd, untranslated.Get());
        Invalidate(hwnd);
    }
    if (HMENU menu = TopLevelMenu(hwnd)) RestoreMenu(menu);
}

void CLanguageManager::RegisterMenu(HMENU menu) {
    WalkMenu(
        menu,
        [this](HMENU reached) {
            const auto found = FindMenu(reached);
            if (found != m_menus.end()) {
                // A handle seen before names a menu whose texts are read afresh, so that the
                // list index stays the item position.
                found->texts.Clear();
            } else {
                m_menus.Append({reached, {}});
            }
            return GetMenuItemCount(reached);
        },
        [this](HMENU owner, int position, HMENU submenu) {
            HeapText text;
            const bool readable = ReadMenuItemText(owner, position, &text);
            // Registering the submenus may have moved the entries.
            const auto entry = FindMenu(owner);
            if (entry != m_menus.end()) entry->texts.Append(HeapText()).Assign(text.Get());
            if (readable)
                SetMenuItemText(owner, position, LookUpText(kMenuSection, text.Get()), MIIM_SUBMENU | MIIM_STRING,
                                submenu);
        });
}

void CLanguageManager::RetranslateMenu(HMENU menu) {
    // Nothing below adds or removes entries; an unregistered menu is left alone.
    WalkMenu(
        menu,
        [this](HMENU reached) {
            const auto entry = FindMenu(reached);
            return entry != m_menus.end() ? static_cast<int>(entry->texts.size()) : 0;
        },
        [this](HMENU owner, int position, HMENU) {
            const auto entry = FindMenu(owner);
            const wchar_t* text = entry->texts[static_cast<size_t>(position)].Get();
            SetMenuItemText(owner, position, LookUpText(kMenuSection, text), MIIM_STRING, nullptr);
        });
}

void CLanguageManager::RestoreMenu(HMENU menu) {
    // Each menu leaves the registry as it is reached, which also ends the walk should a menu
    // contain itself; its texts are kept here until its items are put back.
    HeapArray<MenuEntry> restored;
    WalkMenu(
        menu,
        [this, &restored](HMENU reached) {
            const auto entry = FindMenu(reached);
            if (entry == m_menus.end()) return 0;
            const MenuEntry& moved = restored.Append(std::move(*entry));
            m_menus.Erase(entry);
            return static_cast<int>(moved.texts.size());
        },
        [&restored](HMENU owner, int position, HMENU) {
            const auto entry = FindEntry(restored, owner, &MenuEntry::menu);
            SetMenuItemText(owner, position, entry->texts[static_cast<size_t>(position)].Get(), MIIM_STRING, nullptr);
        });
}

bool CLanguageManager::TranslateMenu(HMENU menu) {
    WalkMenu(
        menu, [](HMENU reached) { return GetMenuItemCount(reached); },
        [this](HMENU owner, int position, HMENU submenu) {
            HeapText text;
            if (!ReadMenuItemText(owner, position, &text)) return;
            SetMenuItemText(owner, position, LookUpText(kMenuSection, text.Get()), MIIM_SUBMENU | MIIM_STRING, submenu);
        });
    return true;
}

HeapArray<HWND> CLanguageManager::RegisteredWindows() const {
    HeapArray<HWND> handles;
    handles.Reserve(m_windows.size());
    for (const WindowEntry& entry : m_windows) handles.Append(HWND(entry.hwnd));
    return handles;
}

CLanguageManager::MenuEntry* CLanguageManager::FindMenu(HMENU menu) {
    return FindEntry(m_menus, menu, &MenuEntry::menu);
}

CLanguageManager::WindowEntry* CLanguageManager::FindWindowEntry(HWND hwnd) {
    return FindEntry(m_windows, hwnd, &WindowEntry::hwnd);
}
