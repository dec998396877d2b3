// The user's own settings in a real start: the per-user copy made or refreshed from the
// installation copy, and the language and the volumes that it holds reaching the panel and
// the device library.
#include <doctest/doctest.h>
#include "tests/process/Deployment.h"
#include "tests/support/Text.h"

#include <commctrl.h>

#include <map>
#include <string>

namespace {
const DWORD kTimeout = 20000;

std::wstring ReadIni(const std::wstring& file, const std::wstring& section, const wchar_t* key) {
    // The child wrote the file; forget what this process may have cached of it.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    wchar_t value[260] = L"";
    GetPrivateProfileStringW(section.c_str(), key, L"(none)", value, 260, file.c_str());
    return value;
}

std::wstring AppSection(const Deployment& tree) { return ReadIni(tree.InstallIni(), L"Company", L"Company"); }

// A per-user copy of the installation copy with `values` written into it: section, key, value.
struct IniValue {
    std::wstring section;
    const wchar_t* key;
    const wchar_t* value;
};
bool WriteUserCopy(const Deployment& tree, std::initializer_list<IniValue> values) {
    CreateDirectoryW((tree.AppData() + L"\\Telvarion").c_str(), nullptr);
    if (!CopyFileW(tree.InstallIni().c_str(), tree.UserIni().c_str(), FALSE)) return false;
    for (const IniValue& v : values)
        if (!WritePrivateProfileStringW(v.section.c_str(), v.key, v.value, tree.UserIni().c_str())) return false;
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, tree.UserIni().c_str());
    return true;
}

// The text of a language file's [WindowText] entry for `key`.
std::wstring Translation(const Deployment& tree, const wchar_t* file, const wchar_t* key) {
    return ReadIni(tree.App() + L"\\Language\\" + file, L"WindowText", key);
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[260] = L"";
    GetWindowTextW(hwnd, text, 260);
    return text;
}

// A visible dialog of that process other than its panel, within the timeout.
HWND WaitForDialog(DWORD processId, HWND panel, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    do {
        for (HWND hwnd : WindowsOfProcess(processId, L"#32770"))
            if (hwnd != panel && IsWindowVisible(hwnd)) return hwnd;
        Sleep(50);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

int SliderPosition(HWND panel, int id) {
    return static_cast<int>(SendMessageW(GetDlgItem(panel, id), TBM_GETPOS, 0, 0));
}

bool WaitForSliders(HWND panel, int speaker, int mic, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (SliderPosition(panel, 1059) != speaker || SliderPosition(panel, 1060) != mic) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

size_t CountLines(const Debuggee& child, const std::string& text) {
    size_t count = 0;
    for (const std::string& line : child.Lines()) count += line.find(text) != std::string::npos;
    return count;
}
}  // namespace

TEST_CASE(
    "settings: the per-user copy at start is made from the installation copy, or refreshed keeping the "
    "volumes and the language") {
    struct Case {
        const char* name;
        bool outdatedCopy;  // else: no per-user copy at all
    };
    for (const Case c : {Case{"a first start", false}, Case{"an earlier version's copy", true}}) {
        INFO(std::string(c.name));
        Deployment tree;
        REQUIRE(tree.Ok());
        const std::wstring app = AppSection(tree);
        if (c.outdatedCopy) {
            REQUIRE(WriteUserCopy(tree, {{L"SoftInfo", L"Version", L"2.9.0"},
                                         {app, L"Version", L"2.9.0"},
                                         {app, L"Help", L"https://old.example.com/help"},
                                         {app, L"LanguageID", L"4"},
                                         {L"Device", L"iSpkVolume", L"12"},
                                         {L"Device", L"iMicVolume", L"34"},
                                         {L"Device", L"bHideTelvarionDlg", L"1"}}));
        }
        auto child = tree.Start();
        REQUIRE(child);
        REQUIRE_MESSAGE(FindPanel(child->ProcessId(), kTimeout), child->Transcript());
        const int told = child->WaitForLine("sim: language", kTimeout);
        REQUIRE_MESSAGE(told >= 0, child->Transcript());
        child->Kill();

        REQUIRE(FileExists(tree.UserIni()));
        if (!c.outdatedCopy) {
            CHECK_MESSAGE(ReadFileBytes(tree.UserIni()) == ReadFileBytes(tree.InstallIni()),
                          "the per-user copy was expected to be the installation copy, byte for byte");
            continue;
        }
        // The rest is the new installation's, the three saved values are the user's.
        for (const auto& [section, key] : {std::pair<std::wstring, const wchar_t*>{L"SoftInfo", L"Version"},
                                           {app, L"Version"},
                                           {app, L"Help"},
                                           {L"Device", L"bHideTelvarionDlg"}}) {
            CAPTURE(Narrow(section + L"/" + key));
            CHECK(ReadIni(tree.UserIni(), section, key) == ReadIni(tree.InstallIni(), section, key));
        }
        CHECK(ReadIni(tree.UserIni(), app, L"LanguageID") == L"4");
        CHECK(ReadIni(tree.UserIni(), L"Device", L"iSpkVolume") == L"12");
        CHECK(ReadIni(tree.UserIni(), L"Device", L"iMicVolume") == L"34");
        // And the carried language is the one this very start uses.
        const std::string line = child->Lines()[static_cast<size_t>(told)];
        CHECK(line.substr(line.find("sim: language")) ==
              "sim: language " + Narrow(tree.App()) + "\\Language\\German.ini");
    }
}

TEST_CASE("settings: the language saved in the per-user copy is the one the library is told and the windows show") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // Language 4 of LangType.ini is German; it must not be the system's own default here.
    REQUIRE(PRIMARYLANGID(GetSystemDefaultLangID()) != LANG_GERMAN);
    REQUIRE(WriteUserCopy(tree, {{AppSection(tree), L"LanguageID", L"4"}}));
    auto child = tree.Start();
    REQUIRE(child);
    const HWND panel = FindPanel(child->ProcessId(), kTimeout);
    REQUIRE_MESSAGE(panel, child->Transcript());
    const int told = child->WaitForLine("sim: language", kTimeout);
    REQUIRE_MESSAGE(told >= 0, child->Transcript());
    const std::string line = child->Lines()[static_cast<size_t>(told)];
    CHECK(line.substr(line.find("sim: language")) == "sim: language " + Narrow(tree.App()) + "\\Language\\German.ini");

    // The panel's windows were made before the language was chosen: they follow it.
    struct Control {
        int id;
        const wchar_t* key;
    };
    for (const Control& control : {Control{1059, L"Speaker volume"}, Control{1060, L"Microphone volume"},
                                   Control{1061, L"Speaker volume"}, Control{1062, L"Microphone volume"}}) {
        CAPTURE(control.id);
        const std::wstring expected = Translation(tree, L"German.ini", control.key);
        REQUIRE(expected != control.key);
        CHECK(Narrow(TextOf(GetDlgItem(panel, control.id))) == Narrow(expected));
    }

    // A window made later, the about box, is in the same language.
    PostMessageW(panel, 2028 /* WM_TRAYICON_COMMAND */, 9510 /* TRAYCMD_MENU */, 101 /* About */);
    const HWND about = WaitForDialog(child->ProcessId(), panel, kTimeout);
    REQUIRE_MESSAGE(about, child->Transcript());
    CHECK(Narrow(TextOf(about)) == Narrow(Translation(tree, L"German.ini", L"About")));
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    PostMessageW(panel, WM_QUIT, 0, 0);
    CHECK(child->WaitForExit(kTimeout));
}

TEST_CASE("settings: an arriving adapter is given the saved volumes, and the sliders follow the adapter's own") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // Volumes other than the installation copy's (80 and 60), and different from each other.
    REQUIRE(WriteUserCopy(tree, {{L"Device", L"iSpkVolume", L"12"}, {L"Device", L"iMicVolume", L"34"}}));
    auto child = tree.Start(L"", {{L"TELVARION_SIM_SCRIPT", L"arrive"}});
    REQUIRE(child);
    const HWND panel = FindPanel(child->ProcessId(), kTimeout);
    REQUIRE_MESSAGE(panel, child->Transcript());

    // Two seconds after the arrival: the saved volumes, speaker first, then the first poll.
    const int set = child->WaitForLine("sim: SetVolumes", kTimeout);
    REQUIRE_MESSAGE(set >= 0, child->Transcript());
    CHECK(child->Lines()[static_cast<size_t>(set)].find("sim: SetVolumes 12 34") != std::string::npos);
    CHECK_MESSAGE(child->WaitForLine("sim: GetVolumes 12 34", kTimeout, static_cast<size_t>(set)) >= 0,
                  child->Transcript());
    CHECK_MESSAGE(WaitForSliders(panel, 12, 34, kTimeout), "the sliders were expected at 12 and 34");

    // The adapter's own change shows at a later poll, and nothing is sent back.
    REQUIRE(SimulatorCommand(child->ProcessId(), L"volumes 56 78"));
    CHECK_MESSAGE(child->WaitForLine("sim: GetVolumes 56 78", kTimeout) >= 0, child->Transcript());
    CHECK_MESSAGE(WaitForSliders(panel, 56, 78, kTimeout), "the sliders were expected at 56 and 78");
    CHECK_MESSAGE(CountLines(*child, "sim: SetVolumes") == 1, child->Transcript());

    PostMessageW(panel, WM_QUIT, 0, 0);
    CHECK(child->WaitForExit(kTimeout));
}

TEST_CASE("settings: bHideTelvarionDlg=1 in the per-user copy starts quietly, the library all the same") {
    Deployment tree;
    REQUIRE(tree.Ok());
    // The installation copy says 0: only the per-user copy asks for the quiet start.
    REQUIRE(ReadIni(tree.InstallIni(), L"Device", L"bHideTelvarionDlg") == L"0");
    REQUIRE(WriteUserCopy(tree, {{L"Device", L"bHideTelvarionDlg", L"1"}}));
    auto child = tree.Start();
    REQUIRE(child);
    const HWND panel = FindPanel(child->ProcessId(), kTimeout);
    REQUIRE_MESSAGE(panel, child->Transcript());
    // Watched from its creation until a while after the library was told the language.
    bool shown = false;
    const DWORD start = GetTickCount();
    int told = -1;
    while (GetTickCount() - start < kTimeout) {
        shown = shown || IsWindowVisible(panel);
        if (told < 0) told = child->IndexOf("sim: language");
        if (told >= 0 && GetTickCount() - start > 1000) break;
        Sleep(20);
    }
    CHECK_MESSAGE(told >= 0, child->Transcript());
    CHECK(child->HasLine("sim: InstallTelvarion"));
    CHECK_MESSAGE(!shown, "the panel was expected never to show");
    PostMessageW(panel, WM_QUIT, 0, 0);
    CHECK(child->WaitForExit(kTimeout));
}
