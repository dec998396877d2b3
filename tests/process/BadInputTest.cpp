// The real program in program folders so deep that some of its paths no longer fit 259
// characters: it runs on with what fits, writes nothing but its per-user copy and leaves the
// installation copy as it was. (A folder too deep for Custom.ini itself refuses to start; see
// StartupTest.)
#include <doctest/doctest.h>
#include "tests/process/Deployment.h"
#include "tests/support/Text.h"

#include <algorithm>
#include <map>
#include <string>

namespace {
const DWORD kStart = 20000;

std::wstring LayDeepCopy(const Deployment& tree, size_t units) {
    std::wstring deep = tree.App();
    while (deep.size() < units) {
        deep += L"\\" + std::wstring(std::min<size_t>(60, units - deep.size() - 1), L'd');
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    CopyFileW(tree.Exe().c_str(), (deep + L"\\Telvarion.exe").c_str(), FALSE);
    CopyFileW((tree.App() + L"\\Telvarion.dll").c_str(), (deep + L"\\Telvarion.dll").c_str(), FALSE);
    CopyTree(tree.App() + L"\\Resource", deep + L"\\Resource");
    CopyTree(tree.App() + L"\\Language", deep + L"\\Language");
    return deep;
}
}  // namespace

TEST_CASE("bad input: program folders too deep for some of the program's paths") {
    struct Case {
        const char* name;
        size_t units;
        const char* language;  // the language file the library is told, below the folder
    };
    const Case cases[] = {
        // "\Resource\NOSKYPE_NODEVICE.ico" no longer fits: the tray icon shows no picture.
        {"status icons do not fit", 235, "\\Language\\English.ini"},
        // Custom.ini just fits, no language file does: the texts stay as built in.
        {"language files do not fit", 239, ""},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Deployment tree;
        REQUIRE(tree.Ok());
        const std::wstring deep = LayDeepCopy(tree, c.units);
        REQUIRE(deep.size() == c.units);
        std::map<std::wstring, std::string> before;
        Snapshot(tree.App(), true, before);
        Snapshot(tree.AppData(), true, before);
        Snapshot(tree.LocalAppData(), true, before);

        auto child = std::make_unique<Debuggee>();
        const std::wstring exe = deep + L"\\Telvarion.exe";
        REQUIRE(child->Start(exe, L"\"" + exe + L"\"", deep,
                             {{L"APPDATA", tree.AppData()}, {L"LOCALAPPDATA", tree.LocalAppData()}}));
        const HWND panel = FindPanel(child->ProcessId(), kStart);
        REQUIRE_MESSAGE(panel, child->Transcript());
        const int told = child->WaitForLine("sim: language", kStart);
        REQUIRE_MESSAGE(told >= 0, child->Transcript());
        const std::string expected = "sim: language " + (*c.language ? Narrow(deep) + c.language : "");
        const std::string line = child->Lines()[static_cast<size_t>(told)];
        CHECK(line.substr(line.find("sim: language")) == expected);
        Sleep(500);
        CHECK_MESSAGE(!child->Exited(), "the program runs on\n" << child->Transcript());

        PostMessageW(panel, WM_QUIT, 0, 0);
        CHECK_MESSAGE(child->WaitForExit(kStart), child->Transcript());
        CHECK(child->ExitCode() == 0);

        std::map<std::wstring, std::string> after;
        Snapshot(tree.App(), true, after);
        Snapshot(tree.AppData(), true, after);
        Snapshot(tree.LocalAppData(), true, after);
        const std::wstring copy = tree.UserIni();
        const std::wstring folder = tree.AppData() + L"\\Telvarion";
        std::string changed;
        for (const auto& [path, bytes] : after) {
            if (path == copy || path == folder) continue;
            const auto found = before.find(path);
            if (found == before.end() || found->second != bytes) changed += Narrow(path) + "\n";
        }
        for (const auto& [path, bytes] : before)
            if (!after.count(path)) changed += Narrow(path) + "\n";
        CHECK_MESSAGE(changed.empty(), "nothing but the per-user copy was written; changed:\n" << changed);
        CHECK_MESSAGE(ReadFileBytes(deep + L"\\Resource\\Custom.ini") == ReadFileBytes(tree.InstallIni()),
                      "the installation copy is unchanged");
        CHECK(FileExists(copy));
    }
}
