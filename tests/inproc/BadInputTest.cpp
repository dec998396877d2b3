// Hostile and damaged input, one table per kind: values in the per-user copy, a per-user copy
// that cannot be written, broken pictures and status icons, broken language files, a broken
// LangType.ini and over-long environment values and user names. Every row runs the panel as the program
// does and checks that it keeps running, that nothing is written but the per-user copy, that
// the installation copy is unchanged and what the user then sees.
#include <doctest/doctest.h>
#include "app/CleanupMode.h"
#include "app/IntegrityCheck.h"
#include "app/SingleInstance.h"
#include "config/Configuration.h"
#include "core/Checksum.h"
#include "i18n/LanguageSelection.h"
#include "tests/inproc/MenuDriver.h"
#include "tests/inproc/PanelFixture.h"
#include "tests/support/DebuggerLine.h"
#include "tests/support/Text.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// What the program can reach besides its per-user copy: the installation's Resource and
// Language folders and the whole of APPDATA, byte for byte, and the files beside the program
// and one folder up, by name and size.
class FileWatch {
public:
    explicit FileWatch(const ProgramTree& tree) : m_tree(tree), m_before(Take()) {}

    // Every path that was added, removed or changed, except the per-user copy and its folder.
    std::string ChangedOutsidePerUserCopy() const {
        std::map<std::wstring, std::string> now = Take();
        const std::wstring copy = szUserIniPath;
        const std::wstring folder = copy.substr(0, copy.find_last_of(L'\\'));
        std::string changed;
        auto note = [&](const std::wstring& path) {
            if (!copy.empty() && (path == copy || path == folder)) return;
            changed += Narrow(path) + "\n";
        };
        for (const auto& [path, bytes] : m_before) {
            const auto found = now.find(path);
            if (found == now.end() || found->second != bytes) note(path);
        }
        for (const auto& [path, bytes] : now)
            if (!m_before.count(path)) note(path);
        return changed;
    }
    bool InstallCopyUnchanged() const {
        const auto found = m_before.find(m_tree.InstallIni());
        return found != m_before.end() && ReadFileBytes(m_tree.InstallIni()) == found->second;
    }

private:
    std::map<std::wstring, std::string> Take() const {
        std::map<std::wstring, std::string> files;
        const std::wstring dir = m_tree.Dir();
        Snapshot(dir + L"\\Resource", true, files);
        Snapshot(dir + L"\\Language", true, files);
        Snapshot(m_tree.AppData(), true, files);
        Snapshot(dir, false, files);
        Snapshot(dir.substr(0, dir.find_last_of(L'\\')), false, files);
        return files;
    }
    const ProgramTree& m_tree;
    std::map<std::wstring, std::string> m_before;
};

// The checks every row ends with.
void CheckContained(const PanelFixture& f, const FileWatch& watch) {
    CHECK_MESSAGE(IsWindow(f.Hwnd()), "the panel is still running");
    CHECK_MESSAGE(watch.InstallCopyUnchanged(), "the installation copy of Custom.ini is unchanged");
    const std::string changed = watch.ChangedOutsidePerUserCopy();
    CHECK_MESSAGE(changed.empty(), "nothing but the per-user copy was written; changed:\n" << changed);
}

// The per-user copy as the program makes it on a first start, kept hidden (under Wine, hiding
// a shown window without a window manager stalls for seconds), with `key`=`value` put in.
void LayUserCopy(const PanelFixture& f, const wchar_t* section = nullptr, const wchar_t* key = nullptr,
                 const wchar_t* value = nullptr) {
    CreateDirectoryW((f.tree.AppData() + L"\\Telvarion").c_str(), nullptr);
    CopyFileW(f.tree.InstallIni().c_str(), f.tree.UserIni().c_str(), FALSE);
    const std::wstring copy = f.tree.UserIni();
    WritePrivateProfileStringW(L"Device", L"bHideTelvarionDlg", L"1", copy.c_str());
    WritePrivateProfileStringW(L"Device", L"iSpkVolume", L"40", copy.c_str());
    WritePrivateProfileStringW(L"Device", L"iMicVolume", L"30", copy.c_str());
    if (key) WritePrivateProfileStringW(section, key, value, copy.c_str());
}

std::wstring AppSection(const PanelFixture& f) {
    wchar_t section[kTextUnits] = L"";
    GetPrivateProfileStringW(L"Company", L"Company", L"SoftInfo", section, kTextUnits, f.tree.InstallIni().c_str());
    return section;
}

// The last tooltip and icon the shell was told.
std::wstring LastTip(const SeamRecorder& seam) {
    std::wstring tip = L"(none)";
    for (const TrayCall& call : seam.tray)
        if (call.uFlags & NIF_TIP) tip = call.tip;
    return tip;
}
bool LastIconIsNull(const SeamRecorder& seam) {
    HICON icon = reinterpret_cast<HICON>(1);
    for (const TrayCall& call : seam.tray)
        if (call.uFlags & NIF_ICON) icon = call.hIcon;
    return icon == nullptr;
}

// Arrival of an adapter, then the saved volumes applied at once; returns the journal's line.
std::wstring AppliedVolumes(PanelFixture& f) {
    f.Sim(L"arrive 0x0123; volumes 50 50");
    if (!PumpUntil([&] { return f.panel->DevicePresent(); }, 3000)) return L"(no arrival)";
    KillTimer(f.Hwnd(), kTimerApplyVolumes);
    f.ClearJournal();
    SendMessageW(f.Hwnd(), WM_TIMER, kTimerApplyVolumes, 0);
    KillTimer(f.Hwnd(), kTimerPollVolumes);
    const std::wstring journal = f.Journal();
    const size_t at = journal.find(L"sim: SetVolumes ");
    return at == std::wstring::npos ? L"(none)" : journal.substr(at, journal.find(L'\n', at) - at);
}

// Moves a slider as the user would and lets go of it.
void ReleaseSlider(PanelFixture& f, int id, int position) {
    const HWND slider = GetDlgItem(f.Hwnd(), id);
    SendMessageW(slider, TBM_SETPOS, TRUE, position);
    NMHDR released = {slider, static_cast<UINT_PTR>(id), static_cast<UINT>(NM_RELEASEDCAPTURE)};
    SendMessageW(f.Hwnd(), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&released));
}

// A window of the program's kind, translated by the language manager's hook as it is created.
class Probe {
public:
    Probe()
        : m_hwnd(CreateWindowExW(0, L"Static", L"About", WS_POPUP, 0, 0, 80, 20, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr)) {}
    ~Probe() {
        if (IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    std::wstring Text() const {
        wchar_t text[1024] = L"";
        GetWindowTextW(m_hwnd, text, 1024);
        return text;
    }

private:
    HWND m_hwnd;
};

// Whether the platform refuses to overwrite a file with the read-only attribute.
bool PlatformKeepsReadOnlyFiles() {
    TempDir dir(L"readonly");
    const std::wstring file = dir / L"probe.ini";
    WriteTextFile(file, "[a]\r\nb=1\r\n");
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool kept = handle == INVALID_HANDLE_VALUE;
    if (!kept) CloseHandle(handle);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    return kept;
}

std::string Repeat(const std::string& unit, size_t units) {
    std::string text;
    while (text.size() < units) text += unit;
    return text.substr(0, units);
}

// Bytes that are no file format at all, the same every run.
std::string Junk(size_t size) {
    std::string bytes(size, '\0');
    unsigned seed = 12345;
    for (char& b : bytes) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<char>(seed >> 16);
    }
    return bytes;
}

// UTF-16LE with a byte-order mark, from units as given (lone surrogates included).
std::string Utf16(const std::u16string& text) {
    std::string bytes("\xFF\xFE", 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

TEST_CASE("bad input: per-user values out of range or not numbers") {
    // The system language is Swedish, so a saved choice that resolves to no file shows as
    // Sweden.ini. Volumes outside 0..100 are not sent (-1 leaves the adapter's own); a text
    // without digits reads as 0, as the platform's integer reader gives it.
    struct Case {
        const wchar_t* section;  // null: the application section
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* language;
        const wchar_t* applied;
    };
    const Case cases[] = {
        {nullptr, L"LanguageID", L"-1", L"Sweden.ini", L"sim: SetVolumes 40 30"},
        {nullptr, L"LanguageID", L"ab", L"Sweden.ini", L"sim: SetVolumes 40 30"},
        {nullptr, L"LanguageID", L"9999", L"Sweden.ini", L"sim: SetVolumes 40 30"},
        {nullptr, L"LanguageID", L"1x", L"Sweden.ini", L"sim: SetVolumes 40 30"},
        {L"Device", L"iSpkVolume", L"99999999999", L"Sweden.ini", L"sim: SetVolumes -1 30"},
        {L"Device", L"iSpkVolume", L"-5", L"Sweden.ini", L"sim: SetVolumes -1 30"},
        {L"Device", L"iSpkVolume", L"abc", L"Sweden.ini", L"sim: SetVolumes 0 30"},
        {L"Device", L"iMicVolume", L"99999999999", L"Sweden.ini", L"sim: SetVolumes 40 -1"},
        {L"Device", L"iMicVolume", L"-5", L"Sweden.ini", L"sim: SetVolumes 40 -1"},
        {L"Device", L"iMicVolume", L"abc", L"Sweden.ini", L"sim: SetVolumes 40 0"},
    };
    for (const Case& c : cases) {
        CAPTURE(Narrow(c.key));
        CAPTURE(Narrow(c.value));
        PanelFixture f;
        f.seam.systemLanguage = 0x041D;
        const std::wstring section = c.section ? c.section : AppSection(f);
        LayUserCopy(f, section.c_str(), c.key, c.value);
        FileWatch watch(f.tree);

        REQUIRE(f.Start());
        CHECK(std::wstring(g_szLanguagePath) == f.tree.LanguageDir() + L"\\" + c.language);
        CHECK(LastTip(f.seam) == L"Telvarion: anslut adaptern");
        CHECK(Narrow(AppliedVolumes(f)) == Narrow(c.applied));
        // What the user wrote stays as written: nothing rewrites it behind their back.
        wchar_t kept[64] = L"";
        GetPrivateProfileStringW(section.c_str(), c.key, L"(gone)", kept, 64, f.tree.UserIni().c_str());
        CHECK(std::wstring(kept) == c.value);
        CheckContained(f, watch);
        f.Command(ID_TRAY_EXIT);
    }
}

TEST_CASE("bad input: a per-user copy that cannot be written") {
    enum class Lay { ReadOnlyCopy, ReadOnlyFolder, ReadOnlyFolderFirstStart, FolderIsAFile };
    struct Case {
        const char* name;
        Lay lay;
        bool saves;  // whether the choices reach the per-user copy
    };
    // A read-only attribute on a folder does not stop files in it from being written. Whether a
    // read-only file is, is the platform's to say (Wine run by root writes it all the same).
    const Case cases[] = {
        {"read-only copy", Lay::ReadOnlyCopy, !PlatformKeepsReadOnlyFiles()},
        {"read-only folder", Lay::ReadOnlyFolder, true},
        {"read-only folder on a first start", Lay::ReadOnlyFolderFirstStart, true},
        {"a file where the folder should be", Lay::FolderIsAFile, false},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        PanelFixture f;
        f.seam.systemLanguage = 0x0409;
        const std::wstring folder = f.tree.AppData() + L"\\Telvarion";
        switch (c.lay) {
        case Lay::ReadOnlyCopy:
            LayUserCopy(f);
            REQUIRE(SetFileAttributesW(f.tree.UserIni().c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Lay::ReadOnlyFolder:
            LayUserCopy(f);
            REQUIRE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Lay::ReadOnlyFolderFirstStart:
            REQUIRE(CreateDirectoryW(folder.c_str(), nullptr));
            REQUIRE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_READONLY));
            break;
        case Lay::FolderIsAFile:
            REQUIRE(WriteTextFile(folder, "not a folder"));
            break;
        }
        const std::string before = ReadFileBytes(f.tree.UserIni());
        FileWatch watch(f.tree);

        REQUIRE(f.Start());
        KillTimer(f.Hwnd(), kTimerHideAtStart);
        CHECK(AppliedVolumes(f) != L"(no arrival)");
        f.ClearJournal();
        f.Command(2);  // French
        ReleaseSlider(f, IDC_SLIDER_SPEAKER, 33);

        // The session follows the user's choices whether or not they can be kept.
        CHECK(std::wstring(g_szLanguagePath) == f.tree.LanguageDir() + L"\\French.ini");
        CHECK(f.Journal().find(L"sim: SetVolumes 33 -1") != std::wstring::npos);
        const std::string after = ReadFileBytes(f.tree.UserIni());
        if (c.saves) {
            wchar_t speaker[16] = L"";
            GetPrivateProfileStringW(L"Device", L"iSpkVolume", L"", speaker, 16, f.tree.UserIni().c_str());
            CHECK(std::wstring(speaker) == L"33");
        } else {
            CHECK_MESSAGE(after == before, "a per-user copy that cannot be written keeps what it held");
        }
        CheckContained(f, watch);
        f.Command(ID_TRAY_EXIT);
        SetFileAttributesW(f.tree.UserIni().c_str(), FILE_ATTRIBUTE_NORMAL);
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST_CASE("bad input: broken panel picture and status icons, sealed so that the check passes") {
    // A picture header that promises far more than the file holds.
    std::string bigHeader(54, '\0');
    bigHeader[0] = 'B', bigHeader[1] = 'M';
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    };
    put32(bigHeader, 2, 0x7FFFFFF0), put32(bigHeader, 10, 54), put32(bigHeader, 14, 40);
    put32(bigHeader, 18, 30000), put32(bigHeader, 22, 30000);
    bigHeader[26] = 1, bigHeader[28] = 24;
    // An icon directory whose one picture lies far beyond the end of the file.
    std::string farIcon("\0\0\1\0\1\0", 6);
    farIcon += std::string("\x20\x20\0\0\1\0\x20\0", 8);
    farIcon += std::string(8, '\0');
    put32(farIcon, 14, 0x7FFFFFF0), put32(farIcon, 18, 0x10000);

    enum class Kind { Empty, Junk, HeaderCut, Half, HugeHeader };
    struct Case {
        const wchar_t* file;
        Kind kind;
        bool loads;  // whether the platform's loader still makes a picture of it
    };
    // A cut file is the loader's to read as far as it goes: what it lacks shows black (Wine
    // even makes a picture of a bitmap cut inside its header).
    const Case cases[] = {
        {L"bk.bmp", Kind::Empty, false},
        {L"bk.bmp", Kind::Junk, false},
        {L"bk.bmp", Kind::HeaderCut, true},
        {L"bk.bmp", Kind::Half, true},
        {L"bk.bmp", Kind::HugeHeader, false},
        {L"NOSKYPE_NODEVICE.ico", Kind::Empty, false},
        {L"NOSKYPE_NODEVICE.ico", Kind::Junk, false},
        {L"NOSKYPE_NODEVICE.ico", Kind::HeaderCut, false},
        {L"NOSKYPE_NODEVICE.ico", Kind::Half, true},
        {L"NOSKYPE_NODEVICE.ico", Kind::HugeHeader, false},
    };
    for (const Case& c : cases) {
        CAPTURE(Narrow(c.file));
        CAPTURE(static_cast<int>(c.kind));
        PanelFixture f;
        const bool picture = std::wstring(c.file) == L"bk.bmp";
        const std::wstring path = f.tree.Dir() + L"\\Resource\\" + c.file;
        const std::string sound = ReadFileBytes(path);
        REQUIRE(sound.size() > 200);
        std::string bytes;
        switch (c.kind) {
        case Kind::Empty:
            break;
        case Kind::Junk:
            bytes = Junk(4096);
            break;
        case Kind::HeaderCut:
            bytes = sound.substr(0, 30);
            break;
        case Kind::Half:
            bytes = sound.substr(0, sound.size() / 2);
            break;
        case Kind::HugeHeader:
            bytes = picture ? bigHeader : farIcon;
            break;
        }
        REQUIRE(WriteBinaryFile(path, bytes.data(), bytes.size()));
        if (picture) {
            // Sealed anew, as the sealing tool would: only the picture's checksum changes.
            char sum[16];
            std::snprintf(sum, sizeof sum, "%x",
                          unsigned(checksum::ComputeFileChecksum(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                                 bytes.size())));
            const std::wstring wide(sum, sum + strlen(sum));
            REQUIRE(WritePrivateProfileStringW(AppSection(f).c_str(), L"checkout", wide.c_str(),
                                               f.tree.InstallIni().c_str()));
        }
        LayUserCopy(f);
        FileWatch watch(f.tree);

        PrepareConfiguration();
        CHECK_MESSAGE(CheckResourceIntegrity(), "the resealed installation passes the check");
        CHECK(f.seam.boxes.empty());
        REQUIRE(f.Start());

        // The first status is the one with NOSKYPE_NODEVICE.ico: a broken file shows no icon,
        // never a wrong one, with the right tooltip; the next status shows its icon again.
        CHECK(LastIconIsNull(f.seam) == (!picture && !c.loads));
        CHECK(LastTip(f.seam) == L"Telvarion: please connect the adapter");
        f.seam.Clear();
        SendMessageW(f.Hwnd(), WM_DEVLIB_SKYPE_ONLINE, 0, 0);
        CHECK_FALSE(LastIconIsNull(f.seam));

        // The face: a picture that does not load leaves the default background.
        HDC screen = GetDC(nullptr);
        HDC canvas = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 305);
        ReleaseDC(nullptr, screen);
        HGDIOBJ old = SelectObject(canvas, bitmap);
        HBRUSH marker = CreateSolidBrush(RGB(1, 2, 3));
        const RECT all = {0, 0, 300, 305};
        FillRect(canvas, &all, marker);
        CHECK(SendMessageW(f.Hwnd(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas), 0) != 0);
        if (picture && !c.loads) CHECK(GetPixel(canvas, 150, 150) == GetSysColor(COLOR_3DFACE));
        if (picture && c.loads) CHECK(GetPixel(canvas, 150, 300) != RGB(1, 2, 3));
        SelectObject(canvas, old);
        DeleteObject(marker);
        DeleteObject(bitmap);
        DeleteDC(canvas);

        CheckContained(f, watch);
        f.Command(ID_TRAY_EXIT);
    }
}

TEST_CASE("bad input: language files that are huge, junk, broken UTF-16 or full of format sequences") {
    // Sweden.ini is the system language's file; each row replaces it.
    const std::string formats = Repeat("%s%n%d", 1000);
    std::string huge;
    for (int line = 0; huge.size() < 3 * 1024 * 1024; ++line)
        huge += "Filler" + std::to_string(line) + "=" + Repeat("x", 60) + "\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring about;    // the probe's text
        std::wstring tooltip;  // what the shell is told
    };
    const Case cases[] = {
        {"3 MB before its sections",
         "[Filler]\r\n" + huge + "[WindowText]\r\nAbout=Om stor\r\n[Tooltip]\r\nNeedDevice=stor\r\n", L"Om stor",
         L"stor"},
        {"binary junk", Junk(65536), L"About", L""},
        {"UTF-16 with unpaired surrogates",
         Utf16(u"[WindowText]\r\nAbout=Om \xD800X\xDC00\r\n[Tooltip]\r\nNeedDevice=\xDBFF tips\r\n"),
         std::wstring(L"Om ") + wchar_t(0xD800) + L"X" + wchar_t(0xDC00), std::wstring(1, wchar_t(0xDBFF)) + L" tips"},
        {"format sequences, 1,000 characters",
         "[WindowText]\r\nAbout=" + formats + "\r\n[Tooltip]\r\nNeedDevice=" + formats + "\r\n",
         std::wstring(formats.begin(), formats.begin() + 259), std::wstring(formats.begin(), formats.begin() + 127)},
        {"empty", "", L"About", L""},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        PanelFixture f;
        f.seam.systemLanguage = 0x041D;
        const std::wstring swedish = f.tree.LanguageDir() + L"\\Sweden.ini";
        REQUIRE(WriteBinaryFile(swedish, c.bytes.data(), c.bytes.size()));
        LayUserCopy(f);
        FileWatch watch(f.tree);

        REQUIRE(f.Start());
        CHECK(std::wstring(g_szLanguagePath) == swedish);
        CHECK(f.Journal().find(L"sim: language " + swedish) != std::wstring::npos);
        CHECK(LastTip(f.seam) == c.tooltip);
        {
            Probe probe;
            CHECK(probe.Text() == c.about);
            // Away to a sound file and back.
            f.Command(2);
            CHECK(probe.Text() == L"\u00c0 propos de Telvarion");
            f.Command(3);
            CHECK(probe.Text() == c.about);
        }
        CheckContained(f, watch);
        f.Command(ID_TRAY_EXIT);
    }
}

TEST_CASE("bad input: a LangType.ini with too many titles, over-long titles and names that climb out") {
    // A bait file where each climbing name leads: it must never be read.
    const std::string bait = "[WindowText]\r\nAbout=BAIT\r\n[Tooltip]\r\nNeedDevice=BAIT\r\n";
    std::string many = "[Titles]\r\n";
    for (int key = 0; key < 150; ++key) many += std::to_string(key) + "=Title " + std::to_string(key) + "\r\n";
    many += "[Files]\r\n0=English.ini\r\n1=French.ini\r\n";
    const std::string longTitle = Repeat("T", 300);
    struct Case {
        const char* name;
        std::string list;
        int items;             // entries in the Select Language submenu
        size_t longest;        // the longest of their texts
        const wchar_t* climb;  // where a bait file is laid, relative to the language folder
    };
    const Case cases[] = {
        {"150 titles", many, 100, 8, nullptr},
        {"300-character titles",
         "[Titles]\r\n0=" + longTitle + "\r\n1=" + longTitle + "\r\n[Files]\r\n0=English.ini\r\n1=French.ini\r\n", 2,
         255, nullptr},
        {"..\\..\\x.ini", "[Titles]\r\n0=English\r\n1=Up two\r\n[Files]\r\n0=English.ini\r\n1=..\\..\\x.ini\r\n", 2, 7,
         L"..\\..\\x.ini"},
        {"..\\x.ini", "[Titles]\r\n0=English\r\n1=Up one\r\n[Files]\r\n0=English.ini\r\n1=..\\x.ini\r\n", 2, 7,
         L"..\\x.ini"},
        {"a subfolder, then up twice",
         "[Titles]\r\n0=English\r\n1=Around\r\n[Files]\r\n0=English.ini\r\n1=sub\\..\\..\\x.ini\r\n", 2, 7,
         L"..\\x.ini"},
        {"forward slashes", "[Titles]\r\n0=English\r\n1=Slashes\r\n[Files]\r\n0=English.ini\r\n1=../x.ini\r\n", 2, 7,
         L"..\\x.ini"},
        {"dots and blanks", "[Titles]\r\n0=English\r\n1=Dots\r\n[Files]\r\n0=English.ini\r\n1=\". .\\x.ini\"\r\n", 2, 7,
         L"..\\x.ini"},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        PanelFixture f;
        f.seam.systemLanguage = 0x0409;
        f.tree.WriteLanguageFile(L"LangType.ini", c.list);
        std::wstring baitPath;
        if (c.climb) {
            wchar_t full[MAX_PATH] = L"";
            GetFullPathNameW((f.tree.LanguageDir() + L"\\" + c.climb).c_str(), MAX_PATH, full, nullptr);
            baitPath = full;
            REQUIRE(WriteTextFile(baitPath, bait));
        }
        LayUserCopy(f);
        // The saved choice names the climbing entry at start already.
        WritePrivateProfileStringW(AppSection(f).c_str(), L"LanguageID", L"1", f.tree.UserIni().c_str());
        FileWatch watch(f.tree);

        REQUIRE(f.Start());
        const std::wstring english = f.tree.LanguageDir() + L"\\English.ini";
        int items = -1;
        size_t longest = 0;
        MenuDriver driver({VK_ESCAPE}, [&](HWND, HMENU menu) {
            HMENU languages = GetSubMenu(menu, 0);
            items = GetMenuItemCount(languages) - 1;  // after the separator
            for (int p = 1; p <= items; ++p) {
                const int length = GetMenuStringW(languages, p, nullptr, 0, MF_BYPOSITION);
                if (length > 0 && static_cast<size_t>(length) > longest) longest = static_cast<size_t>(length);
            }
        });
        SetCursorPos(100, 120);
        SendMessageW(f.Hwnd(), WM_TRAYICON_NOTIFY, IDR_TRAYMENU, WM_RBUTTONUP);
        driver.Finish();
        CHECK(items == c.items);
        CHECK(longest == c.longest);

        if (c.climb) {
            Probe probe;
            CHECK_MESSAGE(std::wstring(g_szLanguagePath) == english, "a climbing name is not taken at start");
            f.ClearJournal();
            f.Command(2);  // the climbing entry
            CHECK_MESSAGE(std::wstring(g_szLanguagePath) == english, "a climbing name is not taken from the menu");
            CHECK(std::wstring(f.languages.CurrentFile()) == english);
            CHECK(probe.Text() == L"About Telvarion");
            CHECK(LastTip(f.seam) != L"BAIT");
            CHECK(f.Journal().find(L"sim: language") == std::wstring::npos);
            wchar_t saved[8] = L"";
            GetPrivateProfileStringW(AppSection(f).c_str(), L"LanguageID", L"", saved, 8, f.tree.UserIni().c_str());
            CHECK_MESSAGE(std::wstring(saved) == L"1", "the choice is saved all the same");
        }
        CheckContained(f, watch);
        f.Command(ID_TRAY_EXIT);
        if (!baitPath.empty()) DeleteFileW(baitPath.c_str());
    }
}

TEST_CASE("bad input: over-long APPDATA, LOCALAPPDATA and user name") {
    struct Case {
        const char* name;
        size_t appDataUnits;       // 0: the test's own folder
        size_t localAppDataUnits;  // 0: the test's own folder
        size_t userNameUnits;      // 0: the platform's own user
    };
    // The program folder's own depth is tried with the real program (process tests).
    const Case cases[] = {
        {"APPDATA leaves no room for the per-user path", 250, 0, 0}, {"APPDATA longer than any path", 1000, 0, 0},
        {"APPDATA at the environment's limit", 32000, 0, 0},         {"LOCALAPPDATA longer than any path", 0, 1000, 0},
        {"LOCALAPPDATA at the environment's limit", 0, 32000, 0},    {"a user name that fills its buffer", 0, 0, 259},
        {"a user name longer than its buffer", 0, 0, 300},
    };
    wchar_t saved[32768] = L"";
    const DWORD hadLocal = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, 32768);
    wchar_t savedUser[1024] = L"";
    const DWORD hadUser = GetEnvironmentVariableW(L"WINEUSERNAME", savedUser, 1024);
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        PanelFixture f;
        f.seam.systemLanguage = 0x0409;
        TempDir local(L"local");
        // A copy where the clean-up mode would look, under the real LOCALAPPDATA.
        const std::wstring store = local.Path() + L"\\VirtualStore\\Program Files\\Telvarion\\Resource";
        CreateDirectoryW((local.Path() + L"\\VirtualStore").c_str(), nullptr);
        CreateDirectoryW((local.Path() + L"\\VirtualStore\\Program Files").c_str(), nullptr);
        CreateDirectoryW((local.Path() + L"\\VirtualStore\\Program Files\\Telvarion").c_str(), nullptr);
        CreateDirectoryW(store.c_str(), nullptr);
        REQUIRE(WriteTextFile(store + L"\\Custom.ini", "[x]\r\n"));
        auto padded = [](const std::wstring& base, size_t units) {
            return base + L"\\" + std::wstring(units > base.size() + 1 ? units - base.size() - 1 : 1, L'p');
        };
        if (c.appDataUnits) f.tree.SetAppData(padded(f.tree.AppData(), c.appDataUnits));
        SetEnvironmentVariableW(
            L"LOCALAPPDATA", (c.localAppDataUnits ? padded(local.Path(), c.localAppDataUnits) : local.Path()).c_str());
        if (c.userNameUnits) {
            // Wine's user name comes from WINEUSERNAME.
            const std::wstring user(c.userNameUnits, L'u');
            SetEnvironmentVariableW(L"WINEUSERNAME", user.c_str());
            std::wstring got(400, L'\0');
            DWORD size = 400;
            REQUIRE(GetUserNameW(&got[0], &size));
            REQUIRE(std::wstring(got.c_str()) == user);
        }
        FileWatch watch(f.tree);

        if (c.userNameUnits) {
            // The single-instance rule still holds: the first start runs, a second one finds it.
            CSingleInstance first, second;
            CHECK_FALSE(first.AnotherInstanceRuns());
            CHECK(second.AnotherInstanceRuns());
            second.Release();
            first.Release();
        }
        REQUIRE(f.Start());
        if (c.appDataUnits) CHECK_MESSAGE(std::wstring(szUserIniPath).empty(), "no per-user path is made up");
        CHECK(LastTip(f.seam) == L"Telvarion: please connect the adapter");
        CHECK(AppliedVolumes(f) != L"(no arrival)");
        f.Command(2);
        ReleaseSlider(f, IDC_SLIDER_SPEAKER, 33);
        CHECK(std::wstring(g_szLanguagePath) == f.tree.LanguageDir() + L"\\French.ini");
        if (c.localAppDataUnits) {
            // The clean-up mode cannot search the store: it deletes nothing and says so.
            RunCleanupMode(L"no such window");
            CHECK(f.seam.HasDebugLine(debugger_line::kCleanupStarted));
            CHECK(FileExists(store + L"\\Custom.ini"));
        }
        CheckContained(f, watch);
        f.Command(ID_TRAY_EXIT);
        SetEnvironmentVariableW(L"LOCALAPPDATA", hadLocal ? saved : nullptr);
        SetEnvironmentVariableW(L"WINEUSERNAME", hadUser ? savedUser : nullptr);
    }
}
