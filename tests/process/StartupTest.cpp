// Start-up and shutdown of the real program: the single-instance rule, the clean-up mode,
// a missing device library and the trace switch.
#include <doctest/doctest.h>
#include "tests/process/Deployment.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Text.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
// Timeout in milliseconds for each wait on a start, a line, a window or an exit.
const DWORD kStart = 20000;

// A running first instance with its panel.
struct Running {
    // The Debuggee's destructor kills the process when the test ends, so no instance outlives its
    // test.
    std::unique_ptr<Debuggee> child;
    // Stays null when the start failed or no panel appeared within kStart.
    HWND panel = nullptr;
};

// The panel search is skipped when the start failed, so callers decide by checking the panel.
Running StartFirst(const Deployment& tree, const std::wstring& args = L"") {
    Running r;
    r.child = tree.Start(args);
    if (r.child) r.panel = FindPanel(r.child->ProcessId(), kStart);
    return r;
}
}  // namespace

TEST_CASE("start-up: a second start shows the running panel and ends without loading the library") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE_MESSAGE(first.panel, first.child->Transcript());
    // Shown by its start, then hidden by its own timer two seconds into the run. (Hidden from
    // here before its start has shown it, it would show anyway, and a second start that shows
    // nothing would pass.)
    const DWORD t0 = GetTickCount();
    while (!IsWindowVisible(first.panel) && GetTickCount() - t0 < kStart) Sleep(20);
    REQUIRE(IsWindowVisible(first.panel));
    while (IsWindowVisible(first.panel) && GetTickCount() - t0 < 2 * kStart) Sleep(50);
    REQUIRE_FALSE(IsWindowVisible(first.panel));
    Sleep(500);  // nothing of its own shows it again
    REQUIRE_FALSE(IsWindowVisible(first.panel));

    // A plain start while an instance runs has to end by itself and never print a line naming the
    // library, and the hidden panel has to be shown again.
    auto second = tree.Start();
    REQUIRE(second);
    CHECK(second->WaitForExit(kStart));
    CHECK_MESSAGE(!second->HasLine("Telvarion.dll"), second->Transcript());
    CHECK(IsWindowVisible(first.panel));
    CHECK_FALSE(first.child->Exited());
}

TEST_CASE("start-up: W4N starts a further instance with its own library and panel") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE(first.panel);
    auto second = tree.Start(L"W4N");  // spelled out: what callers pass
    REQUIRE(second);
    // A line naming the library shows that this further instance loaded its own.
    CHECK(second->WaitForLine("Telvarion.dll", kStart) >= 0);
    CHECK_MESSAGE(FindPanel(second->ProcessId(), kStart), second->Transcript());
    CHECK_FALSE(second->Exited());
}

TEST_CASE("start-up: an instance started with W4N counts as running for a later start") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE(first.panel);
    Running further = StartFirst(tree, L"W4N");
    REQUIRE_MESSAGE(further.panel, further.child->Transcript());
    // Waiting for the language line makes sure the W4N instance finished starting before the first
    // one is killed.
    REQUIRE(further.child->WaitForLine("sim: language", kStart) >= 0);
    first.child->Kill();

    // Only the W4N instance runs now: a plain start still ends at once.
    auto later = tree.Start();
    REQUIRE(later);
    CHECK_MESSAGE(later->WaitForExit(kStart), "the later start was expected to end: " << later->Transcript());
    CHECK_MESSAGE(!later->HasLine("Telvarion.dll"), later->Transcript());
    CHECK_FALSE(further.child->Exited());
}

TEST_CASE("start-up: *exit* deletes the virtualised copies and ends the running instance") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE(first.panel);

    // Copies under two "Program..." folders (one read-only) and one under a folder that does not match.
    const std::wstring store = tree.LocalAppData() + L"\\VirtualStore";
    struct Copy {
        std::wstring folder;
        bool readOnly;
        bool deleted;
    };
    // The expected result is part of each entry: "Programs" matches the "Program" prefix and is
    // deleted, the read-only copy is deleted too, and "Other" is left in place.
    const Copy copies[] = {{L"Program Files", false, true},
                           {L"Program Files (x86)", true, true},
                           {L"Programs", false, true},
                           {L"Other", false, false}};
    CreateDirectoryW(store.c_str(), nullptr);
    for (const Copy& c : copies) {
        std::wstring dir = store + L"\\" + c.folder;
        CreateDirectoryW(dir.c_str(), nullptr);
        dir += L"\\Telvarion";
        CreateDirectoryW(dir.c_str(), nullptr);
        dir += L"\\Resource";
        CreateDirectoryW(dir.c_str(), nullptr);
        REQUIRE(WriteTextFile(dir + L"\\Custom.ini", "[x]\r\n"));
        if (c.readOnly) SetFileAttributesW((dir + L"\\Custom.ini").c_str(), FILE_ATTRIBUTE_READONLY);
    }
    DeleteFileW(tree.UserIni().c_str());  // the clean-up mode still prepares the per-user copy

    // The clean-up mode is started while the first instance still runs, so this one test covers
    // both the deletion and the ending of that instance.
    auto cleaner = tree.Start(L"*exit*");
    REQUIRE(cleaner);
    CHECK(cleaner->WaitForExit(kStart));
    CHECK_MESSAGE(cleaner->HasLine(Narrow(debugger_line::kCleanupStarted)), cleaner->Transcript());
    for (const Copy& c : copies) {
        CAPTURE(Narrow(c.folder));
        // Each file should exist exactly when it was expected to survive.
        CHECK(FileExists(store + L"\\" + c.folder + L"\\Telvarion\\Resource\\Custom.ini") != c.deleted);
    }
    CHECK(FileExists(tree.UserIni()));
    // The running instance, not only the cleaner, has to end.
    CHECK_MESSAGE(first.child->WaitForExit(kStart), first.child->Transcript());
}

TEST_CASE("start-up: *exit* without LOCALAPPDATA ends at once and leaves the running instance alone") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE(first.panel);

    // The empty value removes LOCALAPPDATA from the child's environment altogether.
    auto noLocal = tree.Start(L"W4N *exit*", {{L"LOCALAPPDATA", L""}});
    REQUIRE(noLocal);
    CHECK(noLocal->WaitForExit(kStart));
    CHECK_MESSAGE(noLocal->HasLine(Narrow(debugger_line::kNoLocalAppData)), noLocal->Transcript());
    CHECK_FALSE(noLocal->HasLine("Telvarion.dll"));
    // The half-second pause gives a wrongly ended first instance time to show as exited.
    Sleep(500);
    CHECK_MESSAGE(!first.child->Exited(), "the running instance is not ended");
}

TEST_CASE("start-up: *exit* with W4N still runs the clean-up mode and ends the running instance") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE(first.panel);

    auto cleaner = tree.Start(L"W4N *exit*");
    REQUIRE(cleaner);
    CHECK(cleaner->WaitForExit(kStart));
    CHECK_MESSAGE(!cleaner->HasLine("Telvarion.dll"), "the clean-up mode loads no library");
    CHECK_MESSAGE(first.child->WaitForExit(kStart), "the running instance is ended");
}

TEST_CASE("start-up: without the device library the program says so and ends") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // With the library removed before the start, only its loading can fail.
    REQUIRE(DeleteFileW((tree.App() + L"\\Telvarion.dll").c_str()));
    auto child = tree.Start();
    REQUIRE(child);
    MessageBoxWindow box = WaitForMessageBox(child->ProcessId(), kStart);
    REQUIRE_MESSAGE(box.hwnd, child->Transcript());
    CHECK(box.text == L"Load Telvarion.dll Failed");
    CHECK(box.caption == L"Telvarion");
    DismissMessageBox(box);
    CHECK(child->WaitForExit(kStart));
    // Even though loading failed, a line still names the library's path.
    CHECK(child->HasLine("\\Telvarion.dll"));
}

TEST_CASE("start-up: trace lines appear only while SysLog is on") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // The same tree is started once with the switch off and once with it on; each turn builds its
    // own switch object and kills its child.
    for (DWORD value : {0u, 1u}) {
        CAPTURE(value);
        SysLogSwitch syslog(value);
        Running r = StartFirst(tree);
        REQUIRE(r.panel);
        const int line = r.child->IndexOf("Last build at ");
        // The build line has to appear exactly when the value is nonzero.
        CHECK_MESSAGE((line >= 0) == (value != 0), r.child->Transcript());
        // Trace lines begin with the "[QVK+" head.
        if (value && line >= 0) CHECK(r.child->Lines()[static_cast<size_t>(line)].rfind("[QVK+", 0) == 0);
        r.child->Kill();
    }
}

TEST_CASE("start-up: each trace line carries the ids of the program's process and of the thread that wrote it") {
    Deployment tree;
    REQUIRE(tree.Ok());
    SysLogSwitch syslog(1);
    Running r = StartFirst(tree);
    REQUIRE(r.panel);
    REQUIRE(r.child->WaitForLine("Last build at ", kStart) >= 0);
    const std::vector<std::string> lines = r.child->Lines();
    size_t traced = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("[QVK+", 0) != 0) continue;
        CAPTURE(lines[i]);
        ++traced;
        char* end = nullptr;
        // The process id is read in hex right after the five-character "[QVK+" head and has to end
        // at ':'. The thread id follows and has to end at ']'. For example, "[QVK+1a4:2b0]" gives
        // process 0x1a4 and thread 0x2b0.
        const unsigned long process = strtoul(lines[i].c_str() + 5, &end, 16);
        REQUIRE_MESSAGE(*end == ':', "a line head [QVK+<process>:<thread>] was expected");
        const unsigned long thread = strtoul(end + 1, &end, 16);
        REQUIRE_MESSAGE(*end == ']', "a line head [QVK+<process>:<thread>] was expected");
        CHECK_MESSAGE(process == r.child->ProcessId(), "the program's process id was expected first");
        // ThreadOfLine gives the thread that raised the debug event for line i, to compare with
        // the id the line carries.
        CHECK_MESSAGE(thread == r.child->ThreadOfLine(i), "the writing thread's id was expected second");
    }
    CHECK_MESSAGE(traced > 0, "trace lines were expected while SysLog is on");
    r.child->Kill();
}

TEST_CASE("start-up: a clean-up path too long for its buffer is skipped, never cut") {
    Deployment tree;
    REQUIRE(tree.Ok());
    Running first = StartFirst(tree);
    REQUIRE(first.panel);

    // Two VirtualStore entries: a short one, and one whose Custom.ini path passes 255 units.
    const std::wstring store = tree.LocalAppData() + L"\\VirtualStore";
    CreateDirectoryW(store.c_str(), nullptr);
    const std::wstring shortEntry = store + L"\\Program Files";
    // The number of x's makes the whole path exactly 256 units: store, "\" (1), "Program" (7), the
    // x's, then "\Telvarion\Resource\Custom.ini" (30). The name still starts with "Program", so
    // only its length keeps it from being cleaned.
    const std::wstring longName = L"Program" + std::wstring(256 - store.size() - 1 - 30 - 7, L'x');
    const std::wstring longEntry = store + L"\\" + longName;
    for (const std::wstring& dir : {shortEntry, longEntry}) {
        CreateDirectoryW(dir.c_str(), nullptr);
        CreateDirectoryW((dir + L"\\Telvarion").c_str(), nullptr);
        CreateDirectoryW((dir + L"\\Telvarion\\Resource").c_str(), nullptr);
        WriteTextFile(dir + L"\\Telvarion\\Resource\\Custom.ini", "[x]\r\n");
    }
    REQUIRE((longEntry + L"\\Telvarion\\Resource\\Custom.ini").size() > 255);
    REQUIRE(FileExists(longEntry + L"\\Telvarion\\Resource\\Custom.ini"));

    auto cleaner = tree.Start(L"*exit*");
    REQUIRE(cleaner);
    CHECK(cleaner->WaitForExit(kStart));
    CHECK_FALSE(FileExists(shortEntry + L"\\Telvarion\\Resource\\Custom.ini"));
    // The long entry survives, so it was skipped rather than cut down to some other path.
    CHECK(FileExists(longEntry + L"\\Telvarion\\Resource\\Custom.ini"));
    CHECK(first.child->WaitForExit(kStart));
}

TEST_CASE("start-up: *exit* with a LOCALAPPDATA too long for the search pattern handles no entry and still ends") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // With no instance running there is nobody to end.
    auto longLocal = tree.Start(L"*exit*", {{L"LOCALAPPDATA", tree.LocalAppData() + L"\\" + std::wstring(250, L'y')}});
    REQUIRE(longLocal);
    CHECK(longLocal->WaitForExit(kStart));
    // Even with no entry handled, the clean-up mode reports that it started and then ends.
    CHECK_MESSAGE(longLocal->HasLine(Narrow(debugger_line::kCleanupStarted)), longLocal->Transcript());
}

TEST_CASE("start-up: a program folder too deep for its configuration paths refuses to start") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // 245 units of folder: the program itself still fits, "\Resource\Custom.ini" does not.
    std::wstring deep = tree.App();
    // Adds folders of at most 60 'd' each, so every name stays short. The last one is sized,
    // allowing for its backslash, to land exactly on 245: from 100 units the lengths run 161, 222,
    // then 245 with a 22-unit name.
    while (deep.size() < 245) {
        deep += L"\\" + std::wstring(std::min<size_t>(60, 245 - deep.size() - 1), L'd');
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    REQUIRE(deep.size() == 245);
    REQUIRE(CopyFileW(tree.Exe().c_str(), (deep + L"\\Telvarion.exe").c_str(), FALSE));
    REQUIRE(CopyFileW((tree.App() + L"\\Telvarion.dll").c_str(), (deep + L"\\Telvarion.dll").c_str(), FALSE));
    // The resources are copied as well, so the deep tree differs from the normal one only in path
    // length.
    CopyTree(tree.App() + L"\\Resource", deep + L"\\Resource");

    auto child = std::make_unique<Debuggee>();
    const std::wstring exe = deep + L"\\Telvarion.exe";
    // Started directly rather than through the deployment, with APPDATA pointing at the test's own
    // folder and the quoted deep path as the command line.
    REQUIRE(child->Start(exe, L"\"" + exe + L"\"", deep, {{L"APPDATA", tree.AppData()}}));
    MessageBoxWindow box = WaitForMessageBox(child->ProcessId(), kStart);
    REQUIRE_MESSAGE(box.hwnd, child->Transcript());
    CHECK(box.text == L"File error, please reinstall!");
    DismissMessageBox(box);
    CHECK(child->WaitForExit(kStart));
    // The refusal comes before the library is ever loaded.
    CHECK_FALSE(child->HasLine("Telvarion.dll"));
}
