// The tests' own temporary folders: a run cut short leaves them in the Wine prefix, which is
// kept from run to run, so the next run removes those of test processes that have ended.
#include <doctest/doctest.h>
#include "tests/support/TempDir.h"
#include "tests/support/Text.h"

#include <windows.h>
#include <tlhelp32.h>

#include <string>

namespace {
std::wstring TempBase() {
    wchar_t base[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, base);
    return base;
}

// Some other process that runs now (the prefix's own services run beside every test).
DWORD AnotherRunningProcess() {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID != GetCurrentProcessId() && entry.th32ProcessID != 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    return found;
}
}  // namespace

TEST_CASE("test support: folders left by ended test processes are removed, and no others") {
    const DWORD running = AnotherRunningProcess();
    REQUIRE(running != 0);
    wchar_t runningHex[16];
    wsprintfW(runningHex, L"%lx", running);
    struct Case {
        std::wstring name;
        bool removed;
    };
    const Case cases[] = {
        {L"telvarion-leftover-fffffff0-1", true},   // no process has this id
        {L"telvarion-left-over-fffffff0-2", true},  // a tag with a dash in it
        {L"telvarion-leftover-" + std::wstring(runningHex) + L"-3", false},
        {L"telvarion-leftover-fffffff0", false},  // not a TempDir name: no counter
        {L"telvarion-leftover-zz-4", false},
        {L"other-leftover-fffffff0-5", false},
    };
    const std::wstring base = TempBase();
    for (const Case& c : cases) {
        REQUIRE(CreateDirectoryW((base + c.name).c_str(), nullptr));
        REQUIRE(WriteTextFile(base + c.name + L"\\file.txt", "x"));
    }
    TempDir own(L"leftover");

    RemoveLeftoverTempDirs();
    for (const Case& c : cases) {
        INFO(Narrow(c.name));
        CHECK_MESSAGE(FileExists(base + c.name) != c.removed,
                      std::string(c.removed ? "expected to be removed" : "expected to be kept"));
        RemoveTree(base + c.name);
    }
    CHECK_MESSAGE(FileExists(own.Path()), "this process's own folder was expected to be kept");
}
