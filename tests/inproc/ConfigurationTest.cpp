// The configuration files: paths, the per-user copy's life, and the reading helpers.
#include <doctest/doctest.h>
#include "config/Configuration.h"
#include "config/ProgramPath.h"
#include "tests/inproc/ProgramTree.h"

#include <cwchar>
#include <string>

namespace {
// Reads each value fresh from the named file. A missing key or file reads as empty, and values are
// cut to kTextUnits - 1 characters.
std::wstring Read(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[kTextUnits] = L"";
    GetPrivateProfileStringW(section, key, L"", buffer, kTextUnits, file.c_str());
    return buffer;
}
}  // namespace

TEST_CASE("configuration: the first start of a user creates the per-user copy") {
    ProgramTree tree;
    tree.WriteInstallIni(SampleInstallIni());
    // Sets the global paths and section name that the checks below read.
    PrepareConfiguration();

    // The installation and per-user paths come from the ProgramTree, and the section from the
    // installation copy's Company.
    CHECK(std::wstring(szInstallIniPath) == tree.InstallIni());
    CHECK(std::wstring(szUserIniPath) == tree.UserIni());
    CHECK(std::wstring(szAppSection) == L"Telvarion");
    // The value checked is the one the sample installation copy carries, so the per-user copy was
    // made from it.
    CHECK(Read(tree.UserIni(), L"Device", L"iSpkVolume") == L"80");
}

TEST_CASE("configuration: the per-user copy stays when the versions match and is replaced when they differ") {
    struct Case {
        const char* install;
        const char* user;
        bool replaced;
    };
    // Versions are compared as exact text. "2.1" against "2.10" differ, and so do "A1" against
    // "a1", so case counts. A user copy with no version is replaced whenever the installation copy
    // has one.
    const Case cases[] = {
        {"3.0.1", "3.0.1", false}, {nullptr, nullptr, false},  // both missing read as "0"
        {"2.1", "2.10", true},     {"A1", "a1", true},        {"3.0.1", nullptr, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.install ? c.install : "(none)");
        CAPTURE(c.user ? c.user : "(none)");
        ProgramTree tree;
        std::string install = "[Company]\r\nCompany=Telvarion\r\n[SoftInfo]\r\nSoftware=Telvarion\r\n";
        if (c.install) install += std::string("Version=") + c.install + "\r\n";
        // bHideTelvarionDlg is not among the values a refresh keeps, so it shows which copy is in use.
        tree.WriteInstallIni(install + "[Device]\r\nbHideTelvarionDlg=0\r\n");
        std::string user = "[SoftInfo]\r\n";
        if (c.user) user += std::string("Version=") + c.user + "\r\n";
        tree.WriteUserIni(user + "[Device]\r\nbHideTelvarionDlg=1\r\n");

        PrepareConfiguration();
        // A kept user copy still reads 1, while a replaced one reads the installation copy's 0.
        CHECK(Read(tree.UserIni(), L"Device", L"bHideTelvarionDlg") == (c.replaced ? L"0" : L"1"));
    }
}

TEST_CASE("configuration: a refreshed per-user copy keeps the saved volumes and language, and nothing else") {
    struct Case {
        const char* name;
        const char* section;      // the application section, named by Company
        const char* deviceLines;  // the outdated copy's saved values in [Device]
        const char* appLines;     // and in the application section
        const wchar_t* speaker;
        const wchar_t* mic;
        const wchar_t* language;
    };
    const Case cases[] = {
        {"all three saved", "Telvarion", "iSpkVolume=12\r\niMicVolume=0\r\n", "LanguageID=2\r\n", L"12", L"0", L"2"},
        {"only the microphone", "Telvarion", "iMicVolume=34\r\n", "", L"80", L"34", L"1"},
        {"an empty language counts as none", "Telvarion", "", "LanguageID=\r\n", L"80", L"60", L"1"},
        {"nothing saved", "Telvarion", "", "", L"80", L"60", L"1"},
        {"language in another application section", "Acme", "", "LanguageID=5\r\n", L"80", L"60", L"5"},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        ProgramTree tree;
        // The Company value names both the application section in the installation copy and the
        // section the saved language is carried from.
        const std::string section = c.section;
        tree.WriteInstallIni("[SoftInfo]\r\nSoftware=Telvarion\r\nVersion=3.0.2\r\n[Company]\r\nCompany=" + section +
                             "\r\n[" + section +
                             "]\r\nSWText=New Panel\r\nLanguageID=1\r\n"
                             "[Device]\r\niSpkVolume=80\r\niMicVolume=60\r\nbHideTelvarionDlg=0\r\n");
        // A language in a section that is not the application section is not the one carried.
        const std::string other = section == "Telvarion" ? "" : "[Telvarion]\r\nLanguageID=7\r\n";
        tree.WriteUserIni("[SoftInfo]\r\nVersion=3.0.1\r\n" + other + "[" + section + "]\r\nSWText=Old Panel\r\n" +
                          c.appLines + "[Device]\r\nbHideTelvarionDlg=1\r\n" + c.deviceLines);
        PrepareConfiguration();

        // Widens each byte on its own, which is enough for these ASCII section names.
        const std::wstring wsection(section.begin(), section.end());
        CHECK_MESSAGE(Read(tree.UserIni(), L"SoftInfo", L"Version") == L"3.0.2", "the copy was refreshed");
        CHECK_MESSAGE(Read(tree.UserIni(), wsection.c_str(), L"SWText") == L"New Panel",
                      "other values come from the new installation copy");
        CHECK_MESSAGE(Read(tree.UserIni(), L"Device", L"bHideTelvarionDlg") == L"0", "only the saved values are kept");
        // Saved values win. A value missing from the outdated copy, or an empty LanguageID, takes
        // the installation copy's 80, 60 or 1 instead.
        CHECK(Read(tree.UserIni(), L"Device", L"iSpkVolume") == c.speaker);
        CHECK(Read(tree.UserIni(), L"Device", L"iMicVolume") == c.mic);
        CHECK(Read(tree.UserIni(), wsection.c_str(), L"LanguageID") == c.language);
    }
}

TEST_CASE("configuration: a refresh holds when the outdated copy has the same file time as the new one") {
    // Release files carry whole seconds, so a copy of an older release made in the same second as
    // the newer one has the very same time as the file that replaces it.
    ProgramTree tree;
    tree.WriteInstallIni(SampleInstallIni("3.0.2"));
    tree.WriteUserIni("[SoftInfo]\r\nVersion=3.0.1\r\n[Device]\r\niSpkVolume=12\r\n");
    // Both files get this same last-write time, so the refresh cannot tell them apart by time.
    const FILETIME time = {0, 0x01DB0000};
    for (const std::wstring& file : {tree.InstallIni(), tree.UserIni()}) {
        // FILE_WRITE_ATTRIBUTES is the only access asked for, as only the file time is changed.
        HANDLE handle = CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        REQUIRE(handle != INVALID_HANDLE_VALUE);
        CHECK(SetFileTime(handle, nullptr, nullptr, &time));
        CloseHandle(handle);
    }
    PrepareConfiguration();
    CHECK_MESSAGE(Read(tree.UserIni(), L"SoftInfo", L"Version") == L"3.0.2", "the fresh copy was not written over");
    // 12 is the outdated copy's saved volume, so the refresh still carried it over.
    CHECK(Read(tree.UserIni(), L"Device", L"iSpkVolume") == L"12");
}

TEST_CASE("configuration: a read-only outdated copy stays in use") {
    ProgramTree tree;
    tree.WriteInstallIni(SampleInstallIni("2"));
    tree.WriteUserIni("[SoftInfo]\r\nVersion=1\r\n[Device]\r\niSpkVolume=12\r\n");
    // The read-only attribute keeps the copy from being replaced. Its saved volume must then still
    // be the one read.
    SetFileAttributesW(tree.UserIni().c_str(), FILE_ATTRIBUTE_READONLY);
    PrepareConfiguration();
    CHECK(Read(tree.UserIni(), L"Device", L"iSpkVolume") == L"12");
    // Clears the attribute again so the tree's files can be removed afterwards.
    SetFileAttributesW(tree.UserIni().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_CASE("configuration: saved values outlive a refresh whose fresh copy cannot be made") {
    // The installation copy is missing, so its version reads as "0" and the per-user folder takes
    // its default name; the per-user copy there is of another version, and goes. No fresh copy can
    // be made, but the volumes must not go with the old one.
    ProgramTree tree;
    // The per-user copy lies in the default folder name SoftInfo, where a missing installation
    // copy leads.
    tree.WriteUserIni("[SoftInfo]\r\nVersion=3.0.1\r\n[Device]\r\niSpkVolume=12\r\niMicVolume=34\r\n", L"SoftInfo");
    PrepareConfiguration();
    REQUIRE(std::wstring(szUserIniPath) == tree.UserIni(L"SoftInfo"));
    // What the file holds, not what the profile functions remember of it.
    const std::string left = ReadFileBytes(tree.UserIni(L"SoftInfo"));
    CHECK_MESSAGE(left.find("iSpkVolume=12") != std::string::npos, "the speaker volume is kept");
    CHECK_MESSAGE(left.find("iMicVolume=34") != std::string::npos, "the microphone volume is kept");
    CHECK_MESSAGE(left.find("Version=") == std::string::npos, "the file has no version, so a later start refreshes it");

    // A later start, with an installation copy back: the fresh copy carries the volumes on.
    tree.WriteInstallIni("[SoftInfo]\r\nVersion=3.0.2\r\n[Device]\r\niSpkVolume=80\r\niMicVolume=60\r\n");
    PrepareConfiguration();
    // Called with all-null arguments, WritePrivateProfileStringW flushes its cached copy of the
    // file, so the reads below come from disk.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, tree.UserIni(L"SoftInfo").c_str());
    CHECK_MESSAGE(Read(tree.UserIni(L"SoftInfo"), L"SoftInfo", L"Version") == L"3.0.2", "the copy was refreshed");
    CHECK(Read(tree.UserIni(L"SoftInfo"), L"Device", L"iSpkVolume") == L"12");
    CHECK(Read(tree.UserIni(L"SoftInfo"), L"Device", L"iMicVolume") == L"34");
}

TEST_CASE("configuration: without an installation copy every name takes its default") {
    ProgramTree tree;
    PrepareConfiguration();
    CHECK(std::wstring(szAppSection) == L"SoftInfo");
    CHECK(std::wstring(szUserIniPath) == tree.AppData() + L"\\SoftInfo\\Custom.ini");
    CHECK_FALSE(FileExists(szUserIniPath));
    wchar_t value[kTextUnits] = L"untouched";
    // With no installation copy, ReadAppString returns 0 and leaves the buffer empty, not
    // "untouched".
    CHECK(ReadAppString(L"SWText", value) == 0);
    CHECK(std::wstring(value).empty());
}

TEST_CASE("configuration: the application section is named by Company, the per-user folder by SoftInfo") {
    ProgramTree tree;
    tree.WriteInstallIni(
        "[SoftInfo]\r\nSoftware=PerUser\r\n[Company]\r\nCompany=Acme\r\n"
        "[Acme]\r\nSWText=From Acme\r\nSoftware=InstallFolder\r\n");
    PrepareConfiguration();
    // The per-user folder is named by SoftInfo's Software ("PerUser"), not by the Software key in
    // [Acme].
    CHECK(std::wstring(szUserIniPath) == tree.UserIni(L"PerUser"));
    CHECK(FileExists(tree.UserIni(L"PerUser")));
    wchar_t title[kTextUnits];
    ReadAppString(L"SWText", title);
    CHECK(std::wstring(title) == L"From Acme");
}

TEST_CASE("configuration: a saved language id is read through a buffer of three units") {
    ProgramTree tree;
    tree.WriteUserIni("[SoftInfo]\r\n[Telvarion]\r\nLanguageID=123\r\n");
    wchar_t id[3];
    GetPrivateProfileStringW(L"Telvarion", L"LanguageID", L"", id, 3, tree.UserIni().c_str());
    // The three-unit buffer holds two characters and the terminator, so a saved id of 123 is read
    // as 12.
    CHECK(std::wstring(id) == L"12");
}

TEST_CASE("configuration: the program directory is a full path") {
    CHECK_MESSAGE(std::wstring(GetModuleDir().text).find(L"\\") != std::wstring::npos,
                  "the program directory holds a backslash");
}

TEST_CASE(
    "configuration: a program path is kept up to the last length that fits and refused from the first that does not") {
    // Each path goes into kTextUnits units: at most kTextUnits - 1 characters and the terminator.
    const std::wstring dir = GetModuleDir().text;
    // With kTextUnits units, the longest path that fits has kTextUnits - 1 characters.
    const size_t longest = kTextUnits - 1;
    // Leaves room for at least a 40-unit name under the program folder.
    REQUIRE(dir.size() + 40 < longest);
    struct Case {
        const char* name;
        size_t fixedUnits;  // what the builder adds around the name: the program folder, separators
        bool folder;        // through ProgramFile with a folder, without one, or through ProgramPath
        bool file;
    };
    const Case cases[] = {
        {"ProgramFile with a folder", dir.size() + 1 + wcslen(L"Resource") + 1, true, true},
        {"ProgramFile without a folder", dir.size() + 1, false, true},
        {"ProgramPath", dir.size(), false, false},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        for (size_t extra : {size_t{0}, size_t{1}}) {
            CAPTURE(extra);
            // For example, with a 20-unit program folder and the Resource folder, the fixed part
            // is 20 + 1 + 8 + 1 = 30 units. A name of longest - 30 units then makes a path of
            // exactly longest characters, and extra = 1 makes it one too long.
            const size_t nameUnits = longest - c.fixedUnits + extra;
            std::wstring name(nameUnits, L'n');
            // ProgramPath adds no separator of its own, so the name starts with one and is joined
            // straight to the folder.
            if (!c.file) name[0] = L'\\';  // a tail brings its own separator
            std::wstring expected = dir + L"\\";
            if (c.folder) expected += L"Resource\\";
            expected = c.file ? expected + name : dir + name;
            wchar_t path[kTextUnits];
            // The buffer is filled with '?', so a missing terminator or a leftover piece of a cut
            // path would show.
            wmemset(path, L'?', kTextUnits);
            const bool built = c.file ? ProgramFile(path, c.folder ? L"Resource" : nullptr, name.c_str())
                                      : ProgramPath(path, name.c_str());
            if (extra == 0) {
                CHECK_MESSAGE(expected.size() == longest, "the case was expected at the last length that fits");
                CHECK_MESSAGE(built, "a path of exactly kTextUnits - 1 characters was expected to be built");
                CHECK_MESSAGE(std::wstring(path) == expected, "the whole path was expected, uncut");
            } else {
                CHECK_MESSAGE(!built, "a path one character too long was expected to be refused");
                CHECK_MESSAGE(path[0] == L'\0', "a refused path was expected to be left empty, not cut");
            }
            // wcsnlen stops at kTextUnits, so an unterminated buffer reads as kTextUnits and fails
            // the check rather than being read past its end.
            CHECK_MESSAGE(wcsnlen(path, kTextUnits) < kTextUnits, "the buffer was expected to be terminated");
        }
    }
}

TEST_CASE("configuration: ReadIniIfExists reads only from a file that opens") {
    ProgramTree tree;
    tree.WriteUserIni("[Device]\r\nbHideTelvarionDlg=1\r\n");
    wchar_t buffer[kTextUnits] = L"before";
    // A missing file returns 0 and leaves the buffer as it was.
    CHECK(ReadIniIfExists((tree.AppData() + L"\\missing.ini").c_str(), L"Device", L"bHideTelvarionDlg", buffer) == 0);
    CHECK(std::wstring(buffer) == L"before");
    // A null path also returns 0.
    CHECK(ReadIniIfExists(nullptr, L"Device", L"bHideTelvarionDlg", buffer) == 0);
    CHECK(ReadIniIfExists(tree.UserIni().c_str(), L"Device", L"bHideTelvarionDlg", buffer) == 1);
    CHECK(std::wstring(buffer) == L"1");
}

TEST_CASE("configuration: paths too long for their buffers are never cut and never written") {
    ProgramTree tree;
    tree.WriteInstallIni(SampleInstallIni());
    // 250 units of APPDATA leave no room for "\Telvarion\Custom.ini".
    std::wstring longAppData = tree.AppData() + L"\\" + std::wstring(250 - tree.AppData().size() - 1, L'a');
    tree.SetAppData(longAppData);
    PrepareConfiguration();
    CHECK(std::wstring(szUserIniPath).empty());
    // An empty per-user path makes writes fail, and reads fall back to their default, 100 here.
    CHECK_FALSE(WriteIniString(szUserIniPath, L"Device", L"iSpkVolume", L"5"));
    CHECK(ReadIniInt(szUserIniPath, L"Device", L"iSpkVolume", 100) == 100u);
    CHECK(std::wstring(szAppSection) == L"Telvarion");  // the installation copy still reads
}

TEST_CASE("configuration: the per-user copy is made up to the last APPDATA length that fits, and not beyond") {
    // "<APPDATA>\\Telvarion\\Custom.ini" goes into kTextUnits units.
    const size_t tail = wcslen(L"\\Telvarion\\Custom.ini");
    for (size_t extra : {size_t{0}, size_t{1}}) {
        CAPTURE(extra);
        ProgramTree tree;
        tree.WriteInstallIni(SampleInstallIni());
        // With extra = 0, APPDATA plus the tail comes to kTextUnits - 1 characters, the longest
        // that fits. With extra = 1 it is one unit over.
        const size_t appDataUnits = kTextUnits - 1 - tail + extra;
        // Leaves room for the separator and at least one 'a' beneath the tree's own folder.
        REQUIRE(tree.AppData().size() + 2 < appDataUnits);
        const std::wstring appData =
            tree.AppData() + L"\\" + std::wstring(appDataUnits - tree.AppData().size() - 1, L'a');
        REQUIRE(CreateDirectoryW(appData.c_str(), nullptr));
        tree.SetAppData(appData);
        PrepareConfiguration();
        const std::wstring expected = appData + L"\\Telvarion\\Custom.ini";
        if (extra == 0) {
            CHECK_MESSAGE(std::wstring(szUserIniPath) == expected, "the whole per-user path was expected");
            CHECK_MESSAGE(FileExists(expected), "the per-user copy was expected to be made");
        } else {
            CHECK_MESSAGE(std::wstring(szUserIniPath).empty(),
                          "a per-user path one unit too long was expected to be refused");
            CHECK_MESSAGE(!FileExists(appData + L"\\Telvarion"), "nothing was expected to be made under APPDATA");
        }
        // Removes the long folder, so the next pass starts from a clean tree.
        RemoveTree(appData);
    }
}

TEST_CASE("configuration: without APPDATA the shell's application-data folder is used") {
    ProgramTree tree;
    tree.WriteInstallIni(SampleInstallIni());
    // Clears APPDATA, so the per-user folder must come from the shell instead.
    tree.SetAppData(L"");
    PrepareConfiguration();
    const std::wstring user = szUserIniPath;
    CHECK_FALSE(user.empty());
    CHECK(user.size() > wcslen(L"\\Telvarion\\Custom.ini"));
    // 21 is the length of "\Telvarion\Custom.ini", so the path must end in exactly that tail.
    CHECK(user.substr(user.size() - 21) == L"\\Telvarion\\Custom.ini");
    CHECK(FileExists(user));
    DeleteFileW(user.c_str());
    // Taking off the 11 units of "\Custom.ini" leaves the Telvarion folder. It is removed after
    // its file, since only an empty folder can go.
    std::wstring folder = user.substr(0, user.size() - 11);
    RemoveDirectoryW(folder.c_str());
}
