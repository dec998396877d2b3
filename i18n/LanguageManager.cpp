#include "i18n/LanguageManager.h"

#include "framework/Text.h"

#include <shlwapi.h>

#include <algorithm>
#include <cwchar>

namespace {
CLanguageManager* g_manager = nullptr;

const wchar_t kWindowSection[] = L"WindowText";
const wchar_t kMenuSection[] = L"MenuText";

// Menus come from the window system, not from us; a menu that (directly or not) contains
// itself must not recurse for ever.
constexpr int kMaxMenuDepth = 32;

// The registries grow a block at a time; erased slots are reused by later entries.
template <class Entry>
void MakeRoomForOne(std::vector<Entry>& pool) {
    if (pool.size() == pool.capacity()) pool.reserve(pool.capacity() + 16);
}

// GetMenu of a child window answers with its control id, so only top-level windows count.
HMENU TopLevelMenu(HWND hwnd) {
    if (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) return nullptr;
    HMENU menu = GetMenu(hwnd);
    return menu && IsMenu(menu) ? menu : nullptr;
}

void Invalidate(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE); }

// The item's text: its length first, without a buffer, then the text itself.
bool ReadMenuItemText(HMENU menu, int position, std::wstring* text) {
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_SUBMENU | MIIM_STRING;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return false;
    text->assign(static_cast<size_t>(info.cch) + 1, L'\0');
    info.dwTypeData = &(*text)[0];
    info.cch = static_cast<UINT>(text->size());
    const bool read = GetMenuItemInfoW(menu, position, TRUE, &info) != FALSE;
    text->resize(read ? wcsnlen(text->c_str(), text->size()) : 0);
    return read;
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
        const std::wstring untranslated = entry->text;
        ShowTranslatedText(hwnd, untranslated.c_str());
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
        std::wstring text(static_cast<size_t>(units), L'\0');
        const int copied = GetWindowTextW(hwnd, &text[0], units);
        text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
        if (!text.empty()) {
            const auto entry = FindWindowEntry(hwnd);
            if (entry != m_windows.end()) {
                entry->text = text;
            } else {
                MakeRoomForOne(m_windows);
                m_windows.push_back({hwnd, text});
            }
            ShowTranslatedText(hwnd, text.c_str());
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
        const std::wstring untranslated = std::move(entry->text);
        m_windows.erase(entry);
        SetWindowTextW(hwnd, untranslated.c_str());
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
                found->texts.clear();
            } else {
                MakeRoomForOne(m_menus);
                m_menus.push_back({reached, {}});
            }
            return GetMenuItemCount(reached);
        },
        [this](HMENU owner, int position, HMENU submenu) {
            std::wstring text;
            const bool readable = ReadMenuItemText(owner, position, &text);
            // Registering the submenus may have moved the entries.
            const auto entry = FindMenu(owner);
            if (entry != m_menus.end()) entry->texts.push_back(text);
            if (readable)
                SetMenuItemText(owner, position, LookUpText(kMenuSection, text.c_str()), MIIM_SUBMENU | MIIM_STRING,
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
            const wchar_t* text = entry->texts[static_cast<size_t>(position)].c_str();
            SetMenuItemText(owner, position, LookUpText(kMenuSection, text), MIIM_STRING, nullptr);
        });
}

void CLanguageManager::RestoreMenu(HMENU menu) {
    // Each menu leaves the registry as it is reached, which also ends the walk should a menu
    // contain itself; its texts are kept here until its items are put back.
    std::vector<MenuEntry> restored;
    WalkMenu(
        menu,
        [this, &restored](HMENU reached) {
            const auto entry = FindMenu(reached);
            if (entry == m_menus.end()) return 0;
            restored.push_back(std::move(*entry));
            m_menus.erase(entry);
            return static_cast<int>(restored.back().texts.size());
        },
        [&restored](HMENU owner, int position, HMENU) {
            const auto entry =
                std::find_if(restored.begin(), restored.end(), [owner](const MenuEntry& e) { return e.menu == owner; });
            SetMenuItemText(owner, position, entry->texts[static_cast<size_t>(position)].c_str(), MIIM_STRING, nullptr);
        });
}

bool CLanguageManager::TranslateMenu(HMENU menu) {
    WalkMenu(
        menu, [](HMENU reached) { return GetMenuItemCount(reached); },
        [this](HMENU owner, int position, HMENU submenu) {
            std::wstring text;
            if (!ReadMenuItemText(owner, position, &text)) return;
            SetMenuItemText(owner, position, LookUpText(kMenuSection, text.c_str()), MIIM_SUBMENU | MIIM_STRING,
                            submenu);
        });
    return true;
}

std::vector<HWND> CLanguageManager::RegisteredWindows() const {
    std::vector<HWND> handles;
    handles.reserve(m_windows.size());
    for (const WindowEntry& entry : m_windows) handles.push_back(entry.hwnd);
    return handles;
}

std::vector<CLanguageManager::MenuEntry>::iterator CLanguageManager::FindMenu(HMENU menu) {
    return std::find_if(m_menus.begin(), m_menus.end(), [menu](const MenuEntry& e) { return e.menu == menu; });
}

std::vector<CLanguageManager::WindowEntry>::iterator CLanguageManager::FindWindowEntry(HWND hwnd) {
    return std::find_if(m_windows.begin(), m_windows.end(), [hwnd](const WindowEntry& e) { return e.hwnd == hwnd; });
}
