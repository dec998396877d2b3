// Prints what the Wine server of the test prefix holds for every process of the session: the
// processes, the global and the window-station atoms (window messages, window classes, clipboard
// formats and window property names), the named objects, and the top-level and message-only
// windows with their owners. Taken before and after a run of the suites, the two listings show
// whatever a run leaves behind in a persistent server (a process that did not end, an atom or a
// named object per run):
//
//   wine out/build-i686/tests/telvarion_wine_state.exe >before.txt </dev/null
//   ... run the suites ...
//   wine out/build-i686/tests/telvarion_wine_state.exe >after.txt </dev/null
//   diff before.txt after.txt
//
// Process ids differ from snapshot to snapshot and are left out; the listing of each kind is
// sorted, so that only what came or went shows in the difference. The last line counts each kind.
#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdio>
#include <cwchar>
#include <map>
#include <set>
#include <string>

namespace {

std::map<DWORD, std::wstring> g_processNames;

std::wstring ProcessName(DWORD id) {
    const auto found = g_processNames.find(id);
    return found == g_processNames.end() ? std::wstring(L"(ended)") : found->second;
}

// The processes the server knows; the probe itself is left out.
std::multiset<std::wstring> Processes() {
    std::multiset<std::wstring> lines;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return lines;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        g_processNames[entry.th32ProcessID] = entry.szExeFile;
        if (entry.th32ProcessID != GetCurrentProcessId()) lines.insert(entry.szExeFile);
    }
    CloseHandle(snapshot);
    return lines;
}

// Atoms live in two tables: the global one (GlobalAddAtom) and the window station's (window
// messages, class names, clipboard formats, property names), which GetClipboardFormatName reads.
std::set<std::wstring> Atoms(bool windowStation) {
    std::set<std::wstring> names;
    for (unsigned atom = 0xC000; atom <= 0xFFFF; ++atom) {
        wchar_t name[256] = L"";
        const int length = windowStation ? GetClipboardFormatNameW(atom, name, 256)
                                         : static_cast<int>(GlobalGetAtomNameW(static_cast<ATOM>(atom), name, 256));
        if (length > 0) names.insert(name);
    }
    return names;
}

struct DirectoryEntry {
    UNICODE_STRING name;
    UNICODE_STRING type;
};
using OpenDirectoryFunction = NTSTATUS(WINAPI*)(HANDLE*, ACCESS_MASK, OBJECT_ATTRIBUTES*);
using QueryDirectoryFunction = NTSTATUS(WINAPI*)(HANDLE, void*, ULONG, BOOLEAN, BOOLEAN, ULONG*, ULONG*);

// The named objects (mutexes, events, file mappings...) in one object directory.
std::set<std::wstring> NamedObjects(const wchar_t* directory) {
    std::set<std::wstring> names;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return names;
    const auto open = reinterpret_cast<OpenDirectoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtOpenDirectoryObject")));
    const auto query = reinterpret_cast<QueryDirectoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryDirectoryObject")));
    if (!open || !query) return names;
    UNICODE_STRING path;
    path.Buffer = const_cast<wchar_t*>(directory);
    path.Length = static_cast<USHORT>(wcslen(directory) * sizeof(wchar_t));
    path.MaximumLength = path.Length;
    OBJECT_ATTRIBUTES attributes = {};
    attributes.Length = sizeof attributes;
    attributes.ObjectName = &path;
    HANDLE handle = nullptr;
    constexpr ACCESS_MASK kQueryAndTraverse = 0x0003;  // DIRECTORY_QUERY | DIRECTORY_TRAVERSE
    if (open(&handle, kQueryAndTraverse, &attributes) != 0) return names;
    static ULONG buffer[16384];
    ULONG context = 0;
    for (BOOLEAN first = TRUE;; first = FALSE) {
        ULONG returned = 0;
        if (query(handle, buffer, sizeof buffer, TRUE, first, &context, &returned) != 0) break;
        const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer);
        names.insert(std::wstring(directory) + L"\\" + std::wstring(entry->name.Buffer, entry->name.Length / 2) +
                     L" (" + std::wstring(entry->type.Buffer, entry->type.Length / 2) + L")");
    }
    CloseHandle(handle);
    return names;
}

// One line per window: its class, its owner's name and whether it shows.
std::wstring WindowLine(HWND hwnd) {
    wchar_t className[256] = L"";
    GetClassNameW(hwnd, className, 256);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    return std::wstring(className) + L" of " + ProcessName(process) + (IsWindowVisible(hwnd) ? L", visible" : L"");
}

BOOL CALLBACK AddTopLevel(HWND hwnd, LPARAM windows) {
    reinterpret_cast<std::multiset<std::wstring>*>(windows)->insert(WindowLine(hwnd));
    return TRUE;
}

template <typename Lines>
size_t Print(const wchar_t* kind, const Lines& lines) {
    for (const std::wstring& line : lines) std::wprintf(L"%ls %ls\n", kind, line.c_str());
    return lines.size();
}

}  // namespace

int wmain() {
    // The first call to the window system starts the session's desktop process when none runs;
    // done first, that process is in the listing with the windows it owns.
    GetDesktopWindow();
    const size_t processes = Print(L"process", Processes());
    const size_t atoms = Print(L"atom", Atoms(false));
    const size_t stationAtoms = Print(L"station-atom", Atoms(true));
    size_t objects = Print(L"object", NamedObjects(L"\\BaseNamedObjects"));
    objects += Print(L"object", NamedObjects(L"\\Sessions\\1\\BaseNamedObjects"));
    std::multiset<std::wstring> topLevel, messageOnly;
    EnumWindows(&AddTopLevel, reinterpret_cast<LPARAM>(&topLevel));
    for (HWND hwnd = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
         hwnd = FindWindowExW(HWND_MESSAGE, hwnd, nullptr, nullptr))
        messageOnly.insert(WindowLine(hwnd));
    const size_t windows = Print(L"window", topLevel);
    const size_t messageWindows = Print(L"message-window", messageOnly);
    std::wprintf(
        L"counts: %zu processes, %zu global atoms, %zu station atoms, %zu named objects, %zu top-level "
        L"windows, %zu message-only windows\n",
        processes, atoms, stationAtoms, objects, windows, messageWindows);
    return 0;
}
