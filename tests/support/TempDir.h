// A folder of its own for one test, removed with everything in it afterwards.
#pragma once
#include <cstddef>
#include <map>
#include <string>

class TempDir {
public:
    explicit TempDir(const wchar_t* tag = L"t");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& Path() const { return m_path; }
    // Path of a file or folder inside, joined with a backslash.
    std::wstring operator/(const std::wstring& name) const { return m_path + L"\\" + name; }

private:
    std::wstring m_path;
};

// Removes the folders that TempDir made for test processes that are no longer running, from
// runs that ended before their destructors ran. Returns how many it removed.
size_t RemoveLeftoverTempDirs();

// Small file helpers for fixtures.
bool WriteTextFile(const std::wstring& path, const std::string& utf8OrAnsi);
bool WriteBinaryFile(const std::wstring& path, const void* data, size_t size);
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool CopyTree(const std::wstring& from, const std::wstring& to);
bool RemoveTree(const std::wstring& path);
// Adds the files and folders below `root` to `out`: each file with its bytes (or, without
// `recurse`, only the files right inside `root`, with their sizes), each folder as "<dir>".
void Snapshot(const std::wstring& root, bool recurse, std::map<std::wstring, std::string>& out);
// The folder of this test executable.
std::wstring TestExeDir();
