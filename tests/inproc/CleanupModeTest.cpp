// The clean-up mode's deletions: the installation folder name joins
// "<LOCALAPPDATA>\VirtualStore\<entry>\<name>\Resource\Custom.ini", so only a name that is one
// plain path element may lead to a deletion; any other could name a file elsewhere.
#include <doctest/doctest.h>
#include "app/CleanupMode.h"
#include "config/Configuration.h"
#include "tests/inproc/ProgramTree.h"
#include "tests/inproc/SeamRecorder.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Text.h"

#include <string>

namespace {
// Creates every folder of `path` below `root` (path relative to root, file name last) and the
// file itself.
bool PlantFile(const std::wstring& root, const std::wstring& relative) {
    for (size_t at = relative.find(L'\\'); at != std::wstring::npos; at = relative.find(L'\\', at + 1))
        CreateDirectoryW((root + L"\\" + relative.substr(0, at)).c_str(), nullptr);
    return WriteTextFile(root + L"\\" + relative, "[x]\r\n");
}
}  // namespace

TEST_CASE("clean-up mode: only a name that is one plain path element leads to a deletion") {
    struct Case {
        const wchar_t* name;
        const wchar_t* target;  // below LOCALAPPDATA: the file the joined path names
        bool deleted;
    };
    const Case cases[] = {
        // One plain element, dots and blanks inside it included: its own copy goes.
        {L"Telvarion", L"VirtualStore\\Program Files\\Telvarion\\Resource\\Custom.ini", true},
        {L"Tel.varion 3", L"VirtualStore\\Program Files\\Tel.varion 3\\Resource\\Custom.ini", true},
        // An empty value, "." and ".." name the folders above the copy.
        {L"", L"VirtualStore\\Program Files\\Resource\\Custom.ini", false},
        {L".", L"VirtualStore\\Program Files\\Resource\\Custom.ini", false},
        {L"..", L"VirtualStore\\Resource\\Custom.ini", false},
        // A separator, either way round, even one that stays inside the store.
        {L"Sub\\Telvarion", L"VirtualStore\\Program Files\\Sub\\Telvarion\\Resource\\Custom.ini", false},
        {L"Sub/Telvarion", L"VirtualStore\\Program Files\\Sub\\Telvarion\\Resource\\Custom.ini", false},
        {L"..\\..\\Victim", L"Victim\\Resource\\Custom.ini", false},
        {L"../../Victim", L"Victim\\Resource\\Custom.ini", false},
        {L"Telvarion\\..\\..\\..\\Victim", L"Victim\\Resource\\Custom.ini", false},
        {L".\\Telvarion", L"VirtualStore\\Program Files\\Telvarion\\Resource\\Custom.ini", false},
    };
    for (const Case& c : cases) {
        INFO(Narrow(c.name));
        SeamRecorder seam;
        ProgramTree tree;
        tree.WriteInstallIni(SampleInstallIni());
        REQUIRE(WritePrivateProfileStringW(L"Telvarion", L"Software", c.name, tree.InstallIni().c_str()));
        PrepareConfiguration();
        TempDir local(L"local");
        ScopedEnvironment localAppData(L"LOCALAPPDATA", local.Path().c_str());
        REQUIRE(PlantFile(local.Path(), c.target));
        // The folder the search starts from, in case the target lies outside it.
        CreateDirectoryW((local.Path() + L"\\VirtualStore\\Program Files").c_str(), nullptr);

        RunCleanupMode(L"no such window");
        CHECK(seam.HasDebugLine(debugger_line::kCleanupStarted));
        CHECK_MESSAGE(FileExists(local.Path() + L"\\" + c.target) != c.deleted,
                      std::string(c.deleted ? "the name's own copy was expected to be deleted"
                                            : "nothing was expected to be deleted for this name"));
    }
}

TEST_CASE("clean-up mode: a copy's path is used up to 255 units and skipped, never cut, from 256") {
    // "<LOCALAPPDATA>\VirtualStore\Program Files\Telvarion\Resource\Custom.ini" is built in 256
    // units: at most 255 characters and the terminator.
    const std::wstring below = L"\\VirtualStore\\Program Files\\Telvarion\\Resource\\Custom.ini";
    for (size_t extra : {size_t{0}, size_t{1}}) {
        CAPTURE(extra);
        SeamRecorder seam;
        ProgramTree tree;
        tree.WriteInstallIni(SampleInstallIni());
        PrepareConfiguration();
        TempDir local(L"local");
        const size_t localUnits = 255 - below.size() + extra;
        REQUIRE(local.Path().size() + 2 < localUnits);
        const std::wstring localAppData =
            local.Path() + L"\\" + std::wstring(localUnits - local.Path().size() - 1, L'a');
        REQUIRE(CreateDirectoryW(localAppData.c_str(), nullptr));
        ScopedEnvironment variable(L"LOCALAPPDATA", localAppData.c_str());
        const std::wstring copy = localAppData + below;
        REQUIRE(copy.size() == 255 + extra);
        REQUIRE(PlantFile(local.Path(), copy.substr(local.Path().size() + 1)));
        // Where the path cut to 255 characters would lead.
        const std::wstring cut = copy.substr(0, 255);
        if (extra) REQUIRE(WriteTextFile(cut, "[x]\r\n"));

        RunCleanupMode(L"no such window");
        if (extra == 0) {
            CHECK_MESSAGE(!FileExists(copy), "the copy at a path of 255 characters was expected to be deleted");
        } else {
            CHECK_MESSAGE(FileExists(copy), "the copy at a path of 256 characters was expected to stay");
            CHECK_MESSAGE(FileExists(cut), "the file the cut path names was expected to stay");
        }
    }
}
