/*
 * Gives each test its own folder under the temporary path, named with a tag, the process id in hex
 * and a counter, and removes it with its contents on destruction. Because of this naming,
 * RemoveLeftoverTempDirs can find the folders of processes that have ended and delete them.
 * Alongside are file helpers for fixtures: whole-file writes and reads, recursive copying and
 * removal, and a snapshot of a folder into a map for before-and-after comparison.
 */
#include "tests/support/TempDir.h"

#include <windows.h>
#include <shlwapi.h>
#include <cwchar>
#include <cstdlib>

TempDir::TempDir(const wchar_t* tag) {
    wchar_t base[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, base);
    // The counter is shared by every TempDir in the process, so two folders with the same tag
    // still get different names.
    static unsigned counter = 0;
    wchar_t name[MAX_PATH];
    for (;;) {
        // GetTempPathW ends in a backslash, so the name joins on directly; for process 0x1a4 and
        // tag t, the first folder is telvarion-t-1a4-1.
        swprintf(name, MAX_PATH, L"%lstelvarion-%ls-%lx-%u", base, tag, GetCurrentProcessId(), ++counter);
        if (CreateDirectoryW(name, nullptr)) break;
        // A name already in use moves on to the next counter; any other failure ends the loop.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    m_path = name;
}

TempDir::~TempDir() { RemoveTree(m_path); }

namespace {
// The process id in a TempDir name, "telvarion-<tag>-<process id>-<counter>"; 0 when the name
// is not one of ours.
DWORD ProcessOfTempName(const std::wstring& name) {
    if (name.rfind(L"telvarion-", 0) != 0) return 0;
    const size_t counter = name.rfind(L'-');
    // The process id sits between the last two dashes, so a tag containing dashes still parses: in
    // telvarion-t-1a4-3, counter is the dash before 3 and process the dash before 1a4.
    const size_t process = counter == std::wstring::npos ? counter : name.rfind(L'-', counter - 1);
    // Rejects a dash that falls inside the prefix and an empty id field between adjacent dashes.
    if (process == std::wstring::npos || process < wcslen(L"telvarion-") || counter - process < 2) return 0;
    const std::wstring digits = name.substr(process + 1, counter - process - 1);
    if (digits.find_first_not_of(L"0123456789abcdef") != std::wstring::npos) return 0;
    // Only hex digits are accepted, as the constructor writes them with %lx; 1a4 gives 420.
    return static_cast<DWORD>(wcstoul(digits.c_str(), nullptr, 16));
}

bool ProcessRuns(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    // A process that exists but cannot be opened counts as running, so its folder stays.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // If the exit code cannot be read, the process also counts as running.
    const bool runs = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
    CloseHandle(process);
    return runs;
}
}  // namespace

size_t RemoveLeftoverTempDirs() {
    wchar_t base[MAX_PATH] = L"";
    if (!GetTempPathW(MAX_PATH, base)) return 0;
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((std::wstring(base) + L"telvarion-*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return 0;
    size_t removed = 0;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        const DWORD owner = ProcessOfTempName(entry.cFileName);
        // Skips this process's own folders and those of processes still running; only trees that
        // were removed completely are counted.
        if (owner && owner != GetCurrentProcessId() && !ProcessRuns(owner) &&
            RemoveTree(std::wstring(base) + entry.cFileName))
            ++removed;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return removed;
}

bool WriteBinaryFile(const std::wstring& path, const void* data, size_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(file);
    // A short write also counts as a failure.
    return ok && written == size;
}

bool WriteTextFile(const std::wstring& path, const std::string& text) {
    return WriteBinaryFile(path, text.data(), text.size());
}

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool CopyTree(const std::wstring& from, const std::wstring& to) {
    // The target folder may already exist; in that case the copy goes on into it.
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    do {
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
        const std::wstring src = from + L"\\" + entry.cFileName, dst = to + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyTree(src, dst) && ok;
        else
            ok = CopyFileW(src.c_str(), dst.c_str(), FALSE) && ok;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return ok;
}

bool RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
            const std::wstring child = path + L"\\" + entry.cFileName;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // Clears the read-only attribute so that DeleteFileW can remove the file.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    // The result is true only if the folder was emptied and removed, so any entry that could not
    // be deleted makes it false.
    return RemoveDirectoryW(path.c_str()) != 0;
}

std::wstring TestExeDir() {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring file = path;
    // Cuts at the last backslash, dropping the executable's file name.
    return file.substr(0, file.find_last_of(L'\\'));
}

void Snapshot(const std::wstring& root, bool recurse, std::map<std::wstring, std::string>& out) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (!wcscmp(entry.cFileName, L".") || !wcscmp(entry.cFileName, L"..")) continue;
        const std::wstring path = root + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders map to <dir>, so an empty folder still shows up in the snapshot.
            out[path] = "<dir>";
            if (recurse) Snapshot(path, true, out);
        } else {
            // With recurse, a file's value is its content, so a change to a single byte shows;
            // without it, the value is the size as decimal text.
            out[path] = recurse ? ReadFileBytes(path) : std::to_string(entry.nFileSizeLow);
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}
