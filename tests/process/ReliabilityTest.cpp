// The real program under faults and in states that other programs cause: a device library
// without one of its operations, a shell that comes up after the program, the clean-up mode
// arriving while a menu or a box is open, windows of other programs that carry the panel's
// title, and installation folder names that would lead out of the VirtualStore tree.
#include <doctest/doctest.h>
#include "device/DeviceLibraryContract.h"
#include "tests/process/Deployment.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Pump.h"
#include "tests/support/Text.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const DWORD kTimeout = 20000;
const wchar_t kPanelTitle[] = L"Telvarion Panel";  // SWText of the sample installation
const UINT kTrayNotify = 2027, kTrayCommand = 2028, kTrayMenuCommand = 9510, kTrayIconId = 153;
const UINT kAbout = 101;

// A visible window of `className` in that process other than `except`, within the timeout.
HWND WaitForWindow(DWORD processId, const wchar_t* className, HWND except, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        for (HWND hwnd : WindowsOfProcess(processId, className))
            if (hwnd != except && IsWindowVisible(hwnd)) return hwnd;
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool WaitWhileVisible(HWND hwnd, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (IsWindowVisible(hwnd) && GetTickCount() - start < timeoutMs) Sleep(50);
    return !IsWindowVisible(hwnd);
}

// A stand-in for the shell's taskbar in this process: the first window of its class that the
// program's Shell_NotifyIconW finds. It answers every request with `accept`, and counts them.
class TestTaskbar {
public:
    TestTaskbar() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &TestTaskbar::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Shell_TrayWnd";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
        s_current = this;
    }
    ~TestTaskbar() {
        s_current = nullptr;
        DestroyWindow(m_hwnd);
        UnregisterClassW(L"Shell_TrayWnd", GetModuleHandleW(nullptr));
    }
    bool Ok() const { return m_hwnd != nullptr; }

    bool accept = false;
    int addsRefused = 0, addsAccepted = 0, deletes = 0;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_COPYDATA && s_current) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            TestTaskbar& self = *s_current;
            if (data->dwData == NIM_ADD) ++(self.accept ? self.addsAccepted : self.addsRefused);
            if (data->dwData == NIM_DELETE) ++self.deletes;
            return self.accept;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    HWND m_hwnd = nullptr;
    static TestTaskbar* s_current;
};
TestTaskbar* TestTaskbar::s_current = nullptr;

// A top-level dialog of this test process that carries the panel's title, optionally with the
// panel's two trackbars as well.
class ForeignPanel {
public:
    explicit ForeignPanel(bool withSliders) {
        // Topmost, so that a search by title meets it before the real panel.
        m_hwnd = CreateWindowExW(WS_EX_TOPMOST, L"#32770", kPanelTitle, WS_POPUP | WS_CAPTION, 10, 10, 200, 120,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (withSliders) {
            for (int id : {1059, 1060})
                CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE, 10, 10 + (id - 1059) * 30, 80, 20,
                                m_hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                nullptr);
        }
    }
    ~ForeignPanel() { DestroyWindow(m_hwnd); }
    HWND Hwnd() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// Starts the clean-up mode in `tree` and waits for it to end.
bool RunExitMode(const Deployment& tree) {
    auto cleaner = tree.Start(L"*exit*");
    return cleaner && cleaner->WaitForExit(kTimeout) && cleaner->HasLine(Narrow(debugger_line::kCleanupStarted));
}

}  // namespace

TEST_CASE("reliability: a device library lacking one of its four operations is refused at start") {
    // One stand-in for each operation of the contract, which lacks just that one as the program
    // finds it (tests/CMakeLists.txt).
#define TELVARION_OPERATION_NAME(name, ordinal, binding, result, parameters) L"" #name,
    const wchar_t* const lacking[] = {TELVARION_DEVICE_OPERATIONS(TELVARION_OPERATION_NAME)};
#undef TELVARION_OPERATION_NAME
    for (const wchar_t* operation : lacking) {
        CAPTURE(std::string(operation, operation + wcslen(operation)));
        Deployment tree;
        REQUIRE(tree.Ok());
        const std::wstring faulty = TestExeDir() + L"\\..\\device-stand-ins\\without-" + operation + L"\\Telvarion.dll";
        REQUIRE_MESSAGE(CopyFileW(faulty.c_str(), (tree.App() + L"\\Telvarion.dll").c_str(), FALSE),
                        "the faulty stand-in library was expected in the build folder");
        auto child = tree.Start();
        REQUIRE(child);
        MessageBoxWindow box = WaitForMessageBox(child->ProcessId(), kTimeout);
        REQUIRE_MESSAGE(box.hwnd, child->Transcript());
        CHECK(box.text == L"Load Telvarion.dll Failed");
        DismissMessageBox(box);
        CHECK(child->WaitForExit(kTimeout));
        CHECK_MESSAGE(!child->HasLine("sim: "), "nothing of the library was expected to run: " << child->Transcript());
    }
}

TEST_CASE("reliability: a shell that comes up after the program gets the icon, and the start-up goes on") {
    TestTaskbar taskbar;
    REQUIRE(taskbar.Ok());
    Deployment tree;
    REQUIRE(tree.Ok());
    auto child = tree.Start();
    REQUIRE(child);
    const HWND panel = FindPanel(child->ProcessId(), kTimeout);
    REQUIRE_MESSAGE(panel, child->Transcript());
    // The program's tray requests come to this thread's window: keep pumping while waiting.
    CHECK(PumpUntil([&] { return taskbar.addsRefused > 0; }, kTimeout));

    // While there is no taskbar: the panel stays up and the library is not started.
    PumpFor(3000);
    CHECK_MESSAGE(IsWindowVisible(panel), "the panel was expected to stay visible without a taskbar");
    CHECK_FALSE(child->HasLine("sim: InstallTelvarion"));
    CHECK(taskbar.addsAccepted == 0);

    taskbar.accept = true;
    PostMessageW(panel, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    CHECK(PumpUntil([&] { return taskbar.addsAccepted == 1; }, kTimeout));
    CHECK(PumpUntil([&] { return child->HasLine("sim: language"); }, kTimeout));
    CHECK_MESSAGE(child->HasLine("sim: InstallTelvarion"), child->Transcript());
    CHECK_MESSAGE(PumpUntil([&] { return !IsWindowVisible(panel); }, kTimeout),
                  "the panel was expected to hide two seconds after the late start");

    // A later restart of the shell adds the icon again, once.
    PostMessageW(panel, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    CHECK(PumpUntil([&] { return taskbar.addsAccepted == 2; }, kTimeout));
    CHECK(child->IndexOf("sim: InstallTelvarion", static_cast<size_t>(child->IndexOf("sim: InstallTelvarion") + 1)) <
          0);

    PostMessageW(panel, kTrayCommand, kTrayMenuCommand, 32771 /* Exit */);
    CHECK(PumpUntil([&] { return child->Exited(); }, kTimeout));
    CHECK(taskbar.deletes == 1);
}

TEST_CASE("reliability: *exit* ends an instance whatever it has open") {
    struct Case {
        const char* name;
        bool failInstall;  // the library's start fails, so a message box is open
        UINT message;      // what opens the state, posted to the panel (0: nothing)
        WPARAM wp;
        LPARAM lp;
        const wchar_t* openClass;  // the window that shows the state is open
    };
    const Case cases[] = {
        {"about box", false, kTrayCommand, kTrayMenuCommand, kAbout, L"#32770"},
        {"tray menu", false, kTrayNotify, kTrayIconId, WM_RBUTTONUP, L"#32768"},
        {"message box", true, 0, 0, 0, L"#32770"},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        Deployment tree;
        REQUIRE(tree.Ok());
        std::map<std::wstring, std::wstring> environment;
        if (c.failInstall) environment[L"TELVARION_SIM_FAIL_INSTALL"] = L"1";
        auto child = tree.Start(L"", environment);
        REQUIRE(child);
        const HWND panel = FindPanel(child->ProcessId(), kTimeout);
        REQUIRE_MESSAGE(panel, child->Transcript());
        if (c.message) {
            REQUIRE(child->WaitForLine("sim: language", kTimeout) >= 0);
            PostMessageW(panel, c.message, c.wp, c.lp);
        }
        REQUIRE_MESSAGE(WaitForWindow(child->ProcessId(), c.openClass, panel, kTimeout),
                        "the state was expected to open: " << child->Transcript());

        CHECK(RunExitMode(tree));
        CHECK_MESSAGE(child->WaitForExit(kTimeout), "the instance was expected to end: " << child->Transcript());
    }
}

TEST_CASE("reliability: a second start and *exit* leave another program's window of the same title alone") {
    for (bool withSliders : {false, true}) {
        CAPTURE(withSliders);
        Deployment tree;
        REQUIRE(tree.Ok());
        auto first = tree.Start();
        REQUIRE(first);
        const HWND panel = FindPanel(first->ProcessId(), kTimeout);
        REQUIRE(panel);
        REQUIRE(WaitWhileVisible(panel, kTimeout));  // hidden by its start-up timer
        TakeQuitMessage();
        ForeignPanel foreign(withSliders);
        REQUIRE(foreign.Hwnd());

        auto second = tree.Start();
        REQUIRE(second);
        CHECK(second->WaitForExit(kTimeout));
        CHECK_MESSAGE(IsWindowVisible(panel), "the running panel was expected to be shown");
        CHECK_MESSAGE(!IsWindowVisible(foreign.Hwnd()), "the foreign window was expected to stay hidden");

        CHECK(RunExitMode(tree));
        CHECK(first->WaitForExit(kTimeout));
        PumpFor(200);
        CHECK_MESSAGE(!TakeQuitMessage(), "no WM_QUIT was expected to reach this process");
        CHECK(IsWindow(foreign.Hwnd()));
    }
}

TEST_CASE("reliability: *exit* with no instance running sends nothing to a foreign window of the panel's title") {
    Deployment tree;
    REQUIRE(tree.Ok());
    TakeQuitMessage();
    ForeignPanel foreign(true);
    CHECK(RunExitMode(tree));
    PumpFor(200);
    CHECK_MESSAGE(!TakeQuitMessage(), "no WM_QUIT was expected to reach this process");
    CHECK_FALSE(IsWindowVisible(foreign.Hwnd()));
}

TEST_CASE("reliability: the clean-up mode deletes nothing for a folder name that leads elsewhere") {
    // The installation folder name joins "...\VirtualStore\<entry>\<name>\Resource\Custom.ini";
    // each row plants the file that the joined path would name.
    struct Case {
        std::wstring name;
        const wchar_t* target;  // below LOCALAPPDATA
    };
    const Case cases[] = {
        {L"..\\..\\Victim", L"Victim"},
        {L"../../Victim", L"Victim"},
        {L"Telvarion\\..\\..\\..\\Victim", L"Victim"},
        {L"..", L"VirtualStore"},
        {L".", L"VirtualStore\\Program Files"},
        {L"C:\\Victim", L"Victim"},
        {std::wstring(300, L'x'), L"Victim"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name.begin(), c.name.begin() + static_cast<long>(std::min<size_t>(c.name.size(), 40))));
        Deployment tree;
        REQUIRE(tree.Ok());
        REQUIRE(WritePrivateProfileStringW(L"Telvarion", L"Software", c.name.c_str(), tree.InstallIni().c_str()));

        const std::wstring store = tree.LocalAppData() + L"\\VirtualStore";
        const std::wstring target = tree.LocalAppData() + L"\\" + c.target;
        for (const std::wstring& dir : {store, store + L"\\Program Files", target, target + L"\\Resource"})
            CreateDirectoryW(dir.c_str(), nullptr);
        REQUIRE(WriteTextFile(target + L"\\Resource\\Custom.ini", "[x]\r\n"));

        CHECK(RunExitMode(tree));
        CHECK_MESSAGE(FileExists(target + L"\\Resource\\Custom.ini"), "a file outside the name's own copy was deleted");
    }
}

TEST_CASE("reliability: the clean-up mode matches \"Program\" case-sensitively") {
    Deployment tree;
    REQUIRE(tree.Ok());
    const std::wstring store = tree.LocalAppData() + L"\\VirtualStore";
    struct Copy {
        const wchar_t* entry;
        bool deleted;
    };
    // The file system ignores case, so each spelling is a folder of its own name.
    const Copy copies[] = {{L"My Programs", true}, {L"program files", false}, {L"PROGRAM DATA", false}};
    CreateDirectoryW(store.c_str(), nullptr);
    for (const Copy& c : copies) {
        std::wstring dir = store + L"\\" + c.entry;
        for (const wchar_t* part : {L"", L"\\Telvarion", L"\\Telvarion\\Resource"})
            CreateDirectoryW((dir + part).c_str(), nullptr);
        REQUIRE(WriteTextFile(dir + L"\\Telvarion\\Resource\\Custom.ini", "[x]\r\n"));
    }
    CHECK(RunExitMode(tree));
    for (const Copy& c : copies) {
        CAPTURE(std::string(c.entry, c.entry + wcslen(c.entry)));
        CHECK(FileExists(store + L"\\" + c.entry + L"\\Telvarion\\Resource\\Custom.ini") != c.deleted);
    }
}
