// The release as a user gets it, in a Wine prefix of its own (tests/install/run.sh builds the
// artefacts and names them in the environment): the silent installer, the installed program
// with its tray icon, an upgrade over a running older version, a repair, the silent
// uninstaller over two running instances, the uninstaller's wizard removing the user's settings
// from the keyboard, the crash-dump settings, an installation as the package manager's manifest
// describes it, the notices page, and the portable archive. Each case that installs starts from a
// machine without Telvarion.
#include <doctest/doctest.h>
#include "diag/DebuggerLines.h"
#include "tests/install/ProcessTree.h"
#include "tests/support/Debuggee.h"
#include "tests/support/ProgramWindows.h"
#include "tests/support/TempDir.h"
#include "tests/support/Text.h"
#include "tests/support/Ui.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Three minutes for one installer, uninstaller or repair run with all the processes it starts; the
// keyboard uninstall also uses it as the limit for its entry to disappear.
const DWORD kSetupTimeout = 180000;
// Thirty seconds for each wait on the running program or a wizard: its panel, its language line,
// tray icons, a process's exit, a dialog or a control's state.
const DWORD kStart = 30000;
// The Add/Remove entry in HKLM. StartClean treats its presence as "installed", and QuietUninstall
// and the wizard case take their uninstaller command lines from its values.
const wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Telvarion";
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Windows Error Reporting reads one subkey per executable under LocalDumps. The parent and the
// program's own subkey are checked separately, because the uninstaller must remove the subkey but
// leave the parent as it found it.
const wchar_t kDumpsParent[] = L"Software\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps";
const wchar_t kDumpsKey[] = L"Software\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps\\Telvarion.exe";
// The registry view that Windows itself reads: the 64-bit one on 64-bit Windows. On 32-bit
// Windows there is only one view and the flag is ignored.
const REGSAM kNativeView = KEY_WOW64_64KEY;
// The redirected view that a 32-bit process writes by default on 64-bit Windows; the crash-dump
// case requires it to hold nothing of the program.
const REGSAM k32BitView = KEY_WOW64_32KEY;

// An unset variable gives an empty string rather than a null pointer. Checks such as the one on
// the installer path then fail with a message instead of crashing.
std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

// The folder's current path. The call's result is ignored, so on failure the buffer stays empty
// and callers get only their own suffix, such as a bare backslash and folder name.
std::wstring Folder(int csidl) {
    wchar_t path[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// CSIDL_PROGRAM_FILES is asked from this process, so under WOW64 it resolves to the 32-bit Program
// Files folder, the one the silent install is expected to use.
std::wstring DefaultInstallDir() { return Folder(CSIDL_PROGRAM_FILES) + L"\\Telvarion"; }
// All users' Start menu programs folder, where the installer puts its shortcut; the uninstaller
// must remove it.
std::wstring Shortcut() { return Folder(CSIDL_COMMON_PROGRAMS) + L"\\Telvarion.lnk"; }
// The per-user roaming folder and the copy of Custom.ini kept there. The silent uninstall must
// leave it, and the wizard with the settings ticked must remove both.
std::wstring UserFolder() { return Folder(CSIDL_APPDATA) + L"\\Telvarion"; }
std::wstring UserIni() { return UserFolder() + L"\\Custom.ini"; }

// RRF_RT_REG_SZ accepts only REG_SZ, so a value of another type, a missing value or one too long
// for the buffer gives nullopt. The size passed is one character short of the array, so the zeroed
// last character always ends the string.
std::optional<std::wstring> RegText(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t value[1024] = L"";
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegGetValueW(root, key, name, RRF_RT_REG_SZ, &type, value, &size) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(value);
}

// Only a REG_DWORD is accepted. A missing value or one of another type gives nullopt, so a check
// such as "== 1u" fails rather than matching a default zero.
std::optional<DWORD> RegNumber(HKEY root, const wchar_t* key, const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return std::nullopt;
    return value;
}

// Opens the key in this process's default view, the same view RegText and RegNumber read, and
// closes it again at once.
bool KeyExists(HKEY root, const wchar_t* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// True only when IsWow64Process succeeds and reports this process running under WOW64. A failed
// call also gives false.
bool On64BitWindows() {
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// Like KeyExists, but always under HKLM and with the view flag added to the access mask, so one
// key can be looked for in each view in turn.
bool KeyInView(REGSAM view, const wchar_t* key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// A value of HKLM in the given view, as stored: its type and its text or number.
struct StoredValue {
    // The type exactly as RegQueryValueExW reports it, so REG_EXPAND_SZ can be told apart from
    // REG_SZ.
    DWORD type = REG_NONE;
    // Filled for every type except a REG_DWORD of exactly four bytes; number is set only in that
    // case.
    std::wstring text;
    DWORD number = 0;
};
// RegQueryValueExW returns the stored type and bytes unchanged, so an expandable string keeps its
// variables unexpanded. A missing key, a missing value or data larger than the buffer all give
// nullopt.
std::optional<StoredValue> ValueInView(REGSAM view, const wchar_t* key, const wchar_t* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value;
    wchar_t data[512] = L"";
    // One character short of the zeroed buffer, so string data stored without a terminator still
    // ends inside the array.
    DWORD size = sizeof data - sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(handle, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(handle);
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // Both the type and the size must match before the four bytes are copied into number.
    if (value.type == REG_DWORD && size == sizeof(DWORD))
        memcpy(&value.number, data, sizeof(DWORD));
    else
        value.text = data;
    return value;
}

// Sets a value in a key of the native view (made when missing); deletes the key again.
bool MakeNativeKey(const wchar_t* key) {
    // RegCreateKeyExW also creates every missing key on the path. This is how a test can end up
    // creating LocalDumps itself, which madeParent records.
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE | kNativeView, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // Any REG_DWORD serves here: later the test checks only that this value is still present after
    // the uninstall.
    const DWORD count = 3;
    const bool ok = RegSetValueExW(handle, L"DumpCount", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count),
                                   sizeof count) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return ok;
}
// RegDeleteKeyExW removes only a key that has no subkeys, so a child key must be deleted before
// its parent. Failures are ignored.
void DeleteNativeKey(const wchar_t* key) { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key, kNativeView, 0); }

// The profile functions keep a file they read and reread it only when its time changes; an
// installer gives each file its release's time, in whole seconds, so a release made within the
// same second as another would be read as the other. The file's cache is flushed first.
std::wstring ReadIni(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
    wchar_t value[260] = L"";
    // A buffer of 260 characters truncates longer values. A missing section or key gives the empty
    // default, so a version comparison fails instead of raising an error.
    GetPrivateProfileStringW(section, key, L"", value, 260, file.c_str());
    return value;
}

// A text of a file's version resource, in the resource's first language; empty when missing.
std::wstring VersionText(const std::wstring& file, const wchar_t* name) {
    DWORD ignored = 0;
    // Zero means the file has no version resource or cannot be read; either case gives the empty
    // result.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (!size) return L"";
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return L"";
    // Translation holds an array of language and code-page pairs; only the first pair is used. The
    // length check ensures at least one whole pair is present.
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation)
        return L"";
    wchar_t query[128];
    // The block name is the language and code page in four hex digits each; for example, language
    // 0x0409 with code page 0x04B0 gives "040904b0".
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language, translation->codePage, name);
    wchar_t* text = nullptr;
    // A failed query or a null pointer gives an empty string, so a missing ProductVersion fails
    // the comparison instead of crashing.
    if (!VerQueryValueW(data.data(), query, reinterpret_cast<void**>(&text), &length) || !text) return L"";
    return text;
}

// The icons of Wine's tray: with no tray on the X display, Wine's explorer shows them as child
// windows of a tray window of its own. The test prefix runs nothing else that adds one.
int TrayIconCount() {
    // Counts every icon child of every standalone tray window. Tests compare the count with one
    // taken before, not with an absolute number.
    int count = 0;
    for (HWND tray = FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr); tray;
         tray = FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        for (HWND icon = FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); icon;
             icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
            ++count;
    return count;
}

// Polls every 100 ms and returns true as soon as done does. The unsigned difference of tick counts
// stays correct when GetTickCount wraps. It returns false once the timeout has passed, right after
// the last call of done came back false.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(100);
    }
    return true;
}

// An installer's path and the version it is expected to install, both read from the environment
// that run.sh sets. Either is empty when its variable is unset.
struct Release {
    std::wstring setup, version;
};
// Only the upgrade case needs both releases; the other cases install the newer one.
Release Older() { return {Env(L"TELVARION_SETUP_OLD"), Env(L"TELVARION_VERSION_OLD")}; }
Release Newer() { return {Env(L"TELVARION_SETUP_NEW"), Env(L"TELVARION_VERSION_NEW")}; }

// With an empty folder the command line has no /D=, and the installer picks its own folder. Only
// /S is always passed, so every run here is silent.
TreeRun Setup(const Release& release, const std::wstring& folder = L"") {
    std::wstring line = L"\"" + release.setup + L"\" /S";
    if (!folder.empty()) line += L" /D=" + folder;  // /D= comes last and takes no quotes
    return RunProcessTree(line, kSetupTimeout);
}

TreeRun QuietUninstall() {
    // Runs exactly the command the entry names. When the value is missing, nothing runs and the
    // result is TreeRun's default.
    const std::optional<std::wstring> command = RegText(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString");
    if (!command) return {};
    return RunProcessTree(*command, kSetupTimeout);
}

// Every case begins on a machine without Telvarion; the per-user folder goes as well.
void StartClean() {
    // Any earlier installation is removed through its own quiet uninstaller. REQUIRE ends the case
    // at once if that fails, so no case runs over what an earlier one left behind.
    if (KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey)) {
        const TreeRun uninstall = QuietUninstall();
        REQUIRE_MESSAGE(uninstall.finished, "the earlier installation was expected to be removed in time\n",
                        uninstall.Transcript());
        REQUIRE_MESSAGE(!KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey), "the earlier installation was expected to go\n",
                        uninstall.Transcript());
    }
    // Checked even when no uninstall entry existed, since a folder left without an entry would
    // also mislead the later checks.
    REQUIRE_MESSAGE(!FileExists(DefaultInstallDir()), "the earlier installation's folder was expected to go");
    // RemoveDirectoryW removes only an empty folder, so the ini is deleted first.
    DeleteFileW(UserIni().c_str());
    RemoveDirectoryW(UserFolder().c_str());
}

// The installed program, started as the user starts it: from its folder, with the user's own
// APPDATA, as a debuggee.
std::unique_ptr<Debuggee> StartProgram(const std::wstring& folder, const std::wstring& arguments) {
    auto child = std::make_unique<Debuggee>();
    const std::wstring exe = folder + L"\\Telvarion.exe";
    // The path is quoted, so folders with blanks, like the /D= and portable cases, stay one
    // argument. The working directory is the install folder itself.
    std::wstring line = L"\"" + exe + L"\"";
    if (!arguments.empty()) line += L" " + arguments;
    // nullptr when the debuggee could not be started. StartAndWait then returns with both child
    // and panel null.
    if (!child->Start(exe, line, folder)) return nullptr;
    return child;
}

struct Running {
    std::unique_ptr<Debuggee> child;
    // Null when the program did not start, the panel did not show in time, or the language line
    // did not follow.
    HWND panel = nullptr;
};

// Gives a fixed text when nothing was started, so failure messages can always be built.
std::string Transcript(const Running& r) { return r.child ? r.child->Transcript() : "(not started)"; }

// Starts the program and waits until its panel is up and the simulated library has its window.
// `arguments` follow the program's path on its command line.
Running StartAndWait(const std::wstring& folder, const std::wstring& arguments = L"") {
    Running r;
    r.child = StartProgram(folder, arguments);
    if (!r.child) return r;
    // The panel is looked for only among windows of this process id, so other running instances,
    // as in the two-instance uninstall, cannot be mistaken for it.
    r.panel = FindPanel(r.child->ProcessId(), kStart);
    // Each wait may take up to kStart. The panel is cleared when the line does not come, so a
    // non-null panel means both are there.
    if (r.panel && r.child->WaitForLine("sim: language", kStart) < 0) r.panel = nullptr;
    return r;
}

}  // namespace

TEST_CASE("install: a silent install lays out the program, its shortcut, its logon start and its uninstall entry") {
    // Starts from a machine with nothing installed and no per-user folder.
    StartClean();
    const Release release = Newer();
    REQUIRE_MESSAGE(!release.setup.empty(), "TELVARION_SETUP_NEW names the installer");
    // No folder is given, so the installer must pick the default folder itself.
    const TreeRun setup = Setup(release);
    REQUIRE_MESSAGE(setup.finished, "the installer ended in time\n", setup.Transcript());
    CHECK(setup.exitCode == 0);

    const std::wstring dir = DefaultInstallDir();
    CAPTURE(Narrow(dir));
    // Files from the program folder and from its Resource and Language subfolders; each is
    // reported by name when it is missing.
    for (const wchar_t* file : {L"Telvarion.exe", L"Telvarion.dll", L"Uninstall.exe", L"Resource\\Custom.ini",
                                L"Resource\\bk.bmp", L"Resource\\SKYPEOK_IDLE.ico", L"Language\\LangType.ini"}) {
        CAPTURE(Narrow(file));
        CHECK_MESSAGE(FileExists(dir + L"\\" + file), "installed into the 32-bit Program Files folder");
    }
    // One version everywhere: the installer, the program, both keys of Custom.ini, the uninstall entry.
    const std::wstring ini = dir + L"\\Resource\\Custom.ini";
    struct Place {
        const char* where;
        std::wstring version;
    };
    // All four places must carry the same version, the one named in the environment for this
    // release.
    const Place places[] = {
        {"the installer's version resource", VersionText(release.setup, L"ProductVersion")},
        {"the program's version resource", VersionText(dir + L"\\Telvarion.exe", L"ProductVersion")},
        {"Version in [SoftInfo]", ReadIni(ini, L"SoftInfo", L"Version")},
        {"Version in the application section", ReadIni(ini, ReadIni(ini, L"Company", L"Company").c_str(), L"Version")},
    };
    for (const Place& p : places)
        CHECK_MESSAGE(p.version == release.version, p.where, " carries the release's version");
    CHECK_MESSAGE(FileExists(Shortcut()), "a shortcut in the Start menu of all users");

    // The Run value, DisplayIcon and the uninstall strings are all expected to hold the quoted
    // program path built here.
    const std::wstring exe = L"\"" + dir + L"\\Telvarion.exe\"";
    // A missing value is nullopt, which compares unequal to the expected text, so the check fails.
    CHECK_MESSAGE(RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Telvarion") == exe, "started at every user's logon");

    struct Text {
        const wchar_t* name;
        std::wstring expected;
    };
    // Every value is read as REG_SZ, and "(none)" stands for a missing one, so the failure shows
    // which name is absent.
    const Text texts[] = {
        {L"DisplayName", L"Telvarion (demo)"},
        {L"DisplayVersion", release.version},
        {L"Publisher", L"Telvarion"},
        {L"DisplayIcon", exe + L",0"},
        {L"InstallLocation", dir},
        {L"UninstallString", L"\"" + dir + L"\\Uninstall.exe\""},
        {L"QuietUninstallString", L"\"" + dir + L"\\Uninstall.exe\" /S"},
    };
    for (const Text& t : texts) {
        CAPTURE(Narrow(t.name));
        CHECK(RegText(HKEY_LOCAL_MACHINE, kUninstallKey, t.name).value_or(L"(none)") == t.expected);
    }
    CHECK(RegNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoModify") == 1u);
    CHECK(RegNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"NoRepair") == 1u);
    // value_or(0) makes a missing EstimatedSize fail the check instead of passing unnoticed.
    CHECK_MESSAGE(RegNumber(HKEY_LOCAL_MACHINE, kUninstallKey, L"EstimatedSize").value_or(0) > 100u,
                  "the size in kilobytes");

    // The installed program passes its integrity check, loads the simulator and shows its icon.
    const int iconsBefore = TrayIconCount();
    Running program = StartAndWait(dir);
    REQUIRE_MESSAGE(program.panel, "the installed program shows its panel\n", Transcript(program));
    CHECK_MESSAGE(WaitUntil([&] { return TrayIconCount() == iconsBefore + 1; }, kStart), "its tray icon appears");
    // The transcript must hold a line naming the dll inside the install folder, and no line with
    // the CheckOut text.
    CHECK(program.child->HasLine(Narrow(dir) + "\\Telvarion.dll"));
    CHECK_FALSE(program.child->HasLine("CheckOut = "));
}

TEST_CASE("upgrade: a newer release ends the running older one, keeps the saved volumes and language, and runs") {
    StartClean();
    const Release older = Older(), newer = Newer();
    // Both releases must differ, or the version checks after the upgrade could not tell them
    // apart.
    REQUIRE(older.version != newer.version);
    const std::wstring dir = DefaultInstallDir();
    // The older release goes into the default folder through /D=, so the upgrade below targets the
    // same folder.
    const TreeRun first = Setup(older, dir);
    REQUIRE_MESSAGE(first.finished, first.Transcript());
    CHECK_MESSAGE(first.exitCode == 0, first.Transcript());
    // The version is read again for the message, so a failure shows what was actually installed.
    REQUIRE_MESSAGE(ReadIni(dir + L"\\Resource\\Custom.ini", L"SoftInfo", L"Version") == older.version,
                    "the older release was expected to be installed: ",
                    Narrow(ReadIni(dir + L"\\Resource\\Custom.ini", L"SoftInfo", L"Version")), "\n",
                    first.Transcript());
    // A language file the older release shipped and the newer one does not.
    const std::wstring retired = dir + L"\\Language\\Retired.ini";
    // WritePrivateProfileStringW creates the file. This stands in for a file that the newer
    // release does not ship.
    REQUIRE(WritePrivateProfileStringW(L"Strings", L"Title", L"Retired", retired.c_str()));

    Running old = StartAndWait(dir);
    REQUIRE_MESSAGE(old.panel, Transcript(old));
    // The running older program has a per-user copy of the ini that still carries its own version.
    REQUIRE(ReadIni(UserIni(), L"SoftInfo", L"Version") == older.version);
    // What the program saves when the user moves the sliders and picks a language.
    const std::wstring section = ReadIni(dir + L"\\Resource\\Custom.ini", L"Company", L"Company");
    // Written directly while the older program runs, the way the program itself would save them.
    REQUIRE(WritePrivateProfileStringW(L"Device", L"iSpkVolume", L"23", UserIni().c_str()));
    REQUIRE(WritePrivateProfileStringW(L"Device", L"iMicVolume", L"45", UserIni().c_str()));
    REQUIRE(WritePrivateProfileStringW(section.c_str(), L"LanguageID", L"2", UserIni().c_str()));

    const TreeRun upgrade = Setup(newer, dir);
    REQUIRE_MESSAGE(upgrade.finished, upgrade.Transcript());
    CHECK(upgrade.exitCode == 0);
    // The upgrade's transcript must contain the exact cleanup line from the debugger-line list,
    // showing that the program was run in its exit mode.
    CHECK_MESSAGE(upgrade.HasExactLine(Narrow(debugger_line::kCleanupStarted)),
                  "the installed program's *exit* mode ran\n", upgrade.Transcript());
    CHECK_MESSAGE(old.child->WaitForExit(kStart), "the running older version ended\n", old.child->Transcript());
    CHECK(ReadIni(dir + L"\\Resource\\Custom.ini", L"SoftInfo", L"Version") == newer.version);
    CHECK(RegText(HKEY_LOCAL_MACHINE, kUninstallKey, L"DisplayVersion") == newer.version);
    // No /NOAUTOSTART was given, so the Run value must still hold the quoted program path.
    CHECK_MESSAGE(
        RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Telvarion").value_or(L"(none)") == L"\"" + dir + L"\\Telvarion.exe\"",
        "the logon start of the earlier installation stays");
    CHECK_MESSAGE(!FileExists(retired), "a language file the newer release does not ship is gone after the upgrade");

    Running now = StartAndWait(dir);
    REQUIRE_MESSAGE(now.panel, "the new version runs\n", Transcript(now));
    // The version of the per-user copy must be refreshed while the user's volumes and language,
    // checked next, stay unchanged.
    CHECK_MESSAGE(ReadIni(UserIni(), L"SoftInfo", L"Version") == newer.version, "the per-user copy was refreshed");
    CHECK(ReadIni(UserIni(), L"Device", L"iSpkVolume") == L"23");
    CHECK(ReadIni(UserIni(), L"Device", L"iMicVolume") == L"45");
    CHECK(ReadIni(UserIni(), section.c_str(), L"LanguageID") == L"2");
    // The program speaks the saved language: it told the library that language's file.
    const std::wstring file = ReadIni(dir + L"\\Language\\LangType.ini", L"Files", L"2");
    REQUIRE_FALSE(file.empty());
    // The program must have logged the full path of that language file in the library's language
    // line.
    CHECK_MESSAGE(now.child->HasLine("sim: language " + Narrow(dir) + "\\Language\\" + Narrow(file)),
                  now.child->Transcript());
}

TEST_CASE("logon start: /NOAUTOSTART leaves it out, and a later installation keeps that choice") {
    StartClean();
    // The installer's own command line is built here because Setup cannot add switches.
    const TreeRun without = RunProcessTree(L"\"" + Newer().setup + L"\" /S /NOAUTOSTART", kSetupTimeout);
    REQUIRE_MESSAGE(without.finished, without.Transcript());
    REQUIRE(FileExists(DefaultInstallDir() + L"\\Telvarion.exe"));
    // An optional converts to false only when it is empty, so this passes only when the Run value
    // is missing.
    CHECK_FALSE(RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Telvarion"));

    // No StartClean comes before this second run, so it installs over the first one and must keep
    // the absence of the Run value.
    const TreeRun again = Setup(Newer());
    REQUIRE_MESSAGE(again.finished, again.Transcript());
    CHECK_FALSE_MESSAGE(RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Telvarion"), "the earlier choice stays");
}

TEST_CASE("reinstall: the same release installed again repairs damaged and missing files") {
    StartClean();
    const Release release = Newer();
    const std::wstring dir = DefaultInstallDir();
    REQUIRE(Setup(release).finished);
    // The original bytes are kept to compare with after the repair.
    const std::string picture = ReadFileBytes(dir + L"\\Resource\\bk.bmp");
    // Over 100 bytes, so offset 64 below lies inside the file.
    REQUIRE(picture.size() > 100);
    std::string damaged = picture;
    // Any non-zero XOR changes the byte, so the file differs from the original while keeping its
    // size.
    damaged[64] = char(damaged[64] ^ 0x5A);
    REQUIRE(WriteBinaryFile(dir + L"\\Resource\\bk.bmp", damaged.data(), damaged.size()));
    REQUIRE(DeleteFileW((dir + L"\\Telvarion.dll").c_str()));

    // The same release as before, so it must repair the install, not upgrade it.
    const TreeRun repair = Setup(release);
    REQUIRE_MESSAGE(repair.finished, repair.Transcript());
    CHECK(repair.exitCode == 0);
    // The picture must come back byte for byte, not merely exist.
    CHECK(ReadFileBytes(dir + L"\\Resource\\bk.bmp") == picture);
    CHECK(FileExists(dir + L"\\Telvarion.dll"));
    Running program = StartAndWait(dir);
    CHECK_MESSAGE(program.panel, "the repaired installation passes its integrity check\n", Transcript(program));
}

TEST_CASE("uninstall: the silent uninstaller ends the program, leaves nothing installed and keeps the user's folder") {
    struct Case {
        const char* name;
        int running;          // instances started before the uninstall; from the second on with W4N
        std::wstring folder;  // empty: the default
    };
    // The first case runs two instances in the default folder. The second runs none, in a folder
    // with a blank given through /D=.
    const Case cases[] = {
        {"while two instances run, the second started with W4N", 2, L""},
        {"while it does not, from a folder given with /D=", 0, L"C:\\Apps Test\\Telvarion"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        StartClean();
        const std::wstring dir = c.folder.empty() ? DefaultInstallDir() : c.folder;
        const TreeRun setup = Setup(Newer(), c.folder);
        REQUIRE_MESSAGE(setup.finished, setup.Transcript());
        REQUIRE(FileExists(dir + L"\\Telvarion.exe"));

        std::vector<Running> programs;
        for (int i = 0; i < c.running; ++i) {
            // The first instance starts with no arguments; every later one gets W4N.
            programs.push_back(StartAndWait(dir, i ? L"W4N" : L""));
            REQUIRE_MESSAGE(programs.back().panel, Transcript(programs.back()));
        }
        // With no instance running, the per-user copy is made here, so the test can check that it
        // survives.
        if (!c.running) {
            // The per-user copy of an earlier start.
            CreateDirectoryW(UserFolder().c_str(), nullptr);
            REQUIRE(CopyFileW((dir + L"\\Resource\\Custom.ini").c_str(), UserIni().c_str(), FALSE));
        }
        // Counted once the instances are up; after the uninstall the count must fall by the number
        // of instances.
        const int iconsWhileRunning = TrayIconCount();

        const TreeRun uninstall = QuietUninstall();
        // started is false when the entry names no quiet uninstaller and nothing ran.
        REQUIRE_MESSAGE(uninstall.started, "the uninstall entry names a quiet uninstaller");
        REQUIRE_MESSAGE(uninstall.finished, uninstall.Transcript());
        CHECK_MESSAGE(uninstall.exitCode == 0, uninstall.Transcript());
        // The uninstaller must have run the installed program in its exit mode, shown by the exact
        // cleanup line in its transcript.
        CHECK_MESSAGE(uninstall.HasExactLine(Narrow(debugger_line::kCleanupStarted)),
                      "the installed program's *exit* mode ran\n", uninstall.Transcript());
        for (const Running& program : programs)
            CHECK_MESSAGE(program.child->WaitForExit(kStart), "every running instance ended\n",
                          program.child->Transcript());
        if (c.running)
            CHECK_MESSAGE(WaitUntil([&] { return TrayIconCount() == iconsWhileRunning - c.running; }, kStart),
                          "their tray icons are gone");

        CHECK_MESSAGE(!FileExists(dir), "nothing is left of the installation folder");
        CHECK_FALSE(FileExists(Shortcut()));
        CHECK_FALSE(RegText(HKEY_LOCAL_MACHINE, kRunKey, L"Telvarion"));
        CHECK_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey));
        // The program's own HKLM key must be gone as well as the uninstall entry.
        CHECK_FALSE(KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Telvarion"));
        // The per-user ini was either made by the running program or copied above, and a silent
        // uninstall must keep it.
        CHECK_MESSAGE(FileExists(UserIni()), "a silent uninstall keeps the user's settings");
    }
}

TEST_CASE(
    "crash dumps: setup asks for mini dumps of the program in the native registry view, the uninstaller takes that "
    "back") {
    // Another program's settings under LocalDumps stay; LocalDumps itself, when setup made it, goes.
    struct Case {
        const char* name;
        const wchar_t* otherProgram;  // a LocalDumps key of another program, set up first; null: none
    };
    const wchar_t kOther[] = L"Software\\Microsoft\\Windows\\Windows Error Reporting\\LocalDumps\\Other.exe";
    const Case cases[] = {
        {"LocalDumps was not there before", nullptr},
        {"another program has settings under LocalDumps", kOther},
    };
    CAPTURE(On64BitWindows());
    for (const Case& c : cases) {
        CAPTURE(c.name);
        StartClean();
        // True only when this test will create LocalDumps itself by adding the other program's
        // key, so it can remove the parent again afterwards.
        const bool madeParent = c.otherProgram && !KeyInView(kNativeView, kDumpsParent);
        if (c.otherProgram) {
            REQUIRE(MakeNativeKey(c.otherProgram));
        } else if (KeyInView(kNativeView, kDumpsParent)) {
            // Nothing of ours is installed: an empty LocalDumps is the prefix's own, and stays.
            REQUIRE_MESSAGE(!KeyInView(kNativeView, kDumpsKey), "no Telvarion.exe key before the installation");
        }
        // Taken after the test's own setup, so a parent the test made counts as existing before
        // the install.
        const bool parentBefore = KeyInView(kNativeView, kDumpsParent);

        const TreeRun setup = Setup(Newer());
        REQUIRE_MESSAGE(setup.finished, setup.Transcript());
        CHECK(setup.exitCode == 0);

        // Read raw from the native view, so the stored type can be checked.
        const std::optional<StoredValue> folder = ValueInView(kNativeView, kDumpsKey, L"DumpFolder");
        REQUIRE_MESSAGE(folder, "Telvarion.exe's LocalDumps key is in the native registry view");
        CHECK_MESSAGE(folder->type == REG_EXPAND_SZ, "DumpFolder is an expandable string");
        // The text must be stored with its variables unexpanded, as REG_EXPAND_SZ allows.
        CHECK(Narrow(folder->text) == "%LOCALAPPDATA%\\Telvarion\\CrashDumps");
        struct Number {
            const wchar_t* name;
            DWORD expected;
        };
        // Each value must be a four-byte REG_DWORD with the exact number shown.
        for (const Number& n : {Number{L"DumpType", 1}, Number{L"DumpCount", 5}}) {
            CAPTURE(Narrow(n.name));
            const std::optional<StoredValue> value = ValueInView(kNativeView, kDumpsKey, n.name);
            REQUIRE(value);
            CHECK_MESSAGE(value->type == REG_DWORD, "a REG_DWORD");
            CHECK(value->number == n.expected);
        }
        // Only on 64-bit Windows are the two views distinct. On 32-bit Windows the flag is ignored
        // and this check would look at the native key again.
        if (On64BitWindows())
            CHECK_FALSE_MESSAGE(KeyInView(k32BitView, kDumpsKey),
                                "nothing in the 32-bit view, which Windows does not read");

        const TreeRun uninstall = QuietUninstall();
        REQUIRE_MESSAGE(uninstall.finished, uninstall.Transcript());
        CHECK(uninstall.exitCode == 0);
        CHECK_FALSE_MESSAGE(KeyInView(kNativeView, kDumpsKey), "the uninstaller removed Telvarion.exe's key");
        // Checked on every system. On 32-bit Windows this is the same native key, which must be
        // gone anyway.
        CHECK_FALSE(KeyInView(k32BitView, kDumpsKey));
        CHECK_MESSAGE(KeyInView(kNativeView, kDumpsParent) == parentBefore, "LocalDumps is as it was before");
        if (c.otherProgram) {
            CHECK_MESSAGE(ValueInView(kNativeView, c.otherProgram, L"DumpCount").has_value(),
                          "the other program's settings stay");
            // The child key goes first: RegDeleteKeyExW cannot remove a parent that still has
            // subkeys.
            DeleteNativeKey(c.otherProgram);
            if (madeParent) DeleteNativeKey(kDumpsParent);
        }
    }
}

TEST_CASE("manifest: the manifest's silent switches install into the given folder, under the uninstall key it names") {
    // run.sh reads these from the manifests it checked (tests/install/run.sh).
    const std::wstring silent = Env(L"TELVARION_MANIFEST_SILENT"), location = Env(L"TELVARION_MANIFEST_LOCATION");
    const std::wstring productCode = Env(L"TELVARION_MANIFEST_PRODUCT_CODE");
    // All three manifest values must be present; the location switch must hold the placeholder, or
    // the replacement below would have nothing to find.
    REQUIRE_MESSAGE(!silent.empty(), "the installer manifest has a Silent switch");
    REQUIRE_MESSAGE(location.find(L"<INSTALLPATH>") != std::wstring::npos, "InstallLocation takes <INSTALLPATH>");
    REQUIRE_FALSE(productCode.empty());
    StartClean();

    // As the package manager runs it: the installer, the silent switch, the location switch.
    const std::wstring folder = L"C:\\Manifest Test\\Telvarion";
    std::wstring switchText = location;
    // Replaces the first placeholder with a folder containing a blank; for example, a switch of
    // /D=<INSTALLPATH> becomes /D= followed by the folder.
    switchText.replace(switchText.find(L"<INSTALLPATH>"), wcslen(L"<INSTALLPATH>"), folder);
    // The command line is built the way the package manager builds it: the quoted installer, the
    // silent switch, then the location switch.
    const TreeRun setup = RunProcessTree(L"\"" + Newer().setup + L"\" " + silent + L" " + switchText, kSetupTimeout);
    REQUIRE_MESSAGE(setup.finished, "the installer ran to its end without anyone answering it\n", setup.Transcript());
    CHECK(setup.exitCode == 0);
    CHECK_MESSAGE(FileExists(folder + L"\\Telvarion.exe"), "installed into the folder of the location switch");

    // The uninstall key is named by the ProductCode from the manifest, not by a fixed name.
    const std::wstring key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productCode;
    REQUIRE_MESSAGE(KeyExists(HKEY_LOCAL_MACHINE, key.c_str()), "the uninstall key is named as the ProductCode");
    CHECK_FALSE_MESSAGE(KeyExists(HKEY_CURRENT_USER, key.c_str()), "a machine-wide installation");
    struct Entry {
        const wchar_t* name;
        std::wstring expected;
    };
    // Publisher and DisplayVersion each appear twice, so both manifest values must match the one
    // registry value, and DisplayVersion must also match the release's version.
    const Entry entries[] = {
        {L"DisplayName", Env(L"TELVARION_MANIFEST_DISPLAY_NAME")},
        {L"Publisher", Env(L"TELVARION_MANIFEST_PUBLISHER")},
        {L"Publisher", Env(L"TELVARION_MANIFEST_PUBLISHER_LOCALE")},
        {L"DisplayVersion", Env(L"TELVARION_MANIFEST_DISPLAY_VERSION")},
        {L"DisplayVersion", Newer().version},
        {L"InstallLocation", folder},
    };
    for (const Entry& e : entries) {
        CAPTURE(Narrow(e.name));
        // "(none)" stands for a missing value. Both sides are narrowed, so the message shows
        // readable text.
        CHECK(Narrow(RegText(HKEY_LOCAL_MACHINE, key.c_str(), e.name).value_or(L"(none)")) == Narrow(e.expected));
    }
}

TEST_CASE("portable: the archive unpacked into a folder with blanks and non-ASCII letters starts sealed") {
    // run.sh unpacks the archive into the one folder under TELVARION_PORTABLE.
    const std::wstring parent = Env(L"TELVARION_PORTABLE");
    REQUIRE_FALSE(parent.empty());
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW entry;
    // Lists everything directly inside the parent; only folders are kept.
    HANDLE find = FindFirstFileW((parent + L"\\*").c_str(), &entry);
    REQUIRE(find != INVALID_HANDLE_VALUE);
    do {
        // The "." and ".." entries are skipped, so folders counts only real subfolders.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && wcscmp(entry.cFileName, L".") &&
            wcscmp(entry.cFileName, L".."))
            folders.push_back(entry.cFileName);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    // Exactly one folder is expected, so the name used below is unambiguous.
    REQUIRE(folders.size() == 1);
    const std::wstring name = folders[0];
    CAPTURE(Narrow(name));
    REQUIRE_MESSAGE(name.find(L' ') != std::wstring::npos, "the folder's name has blanks");
    bool nonAscii = false;
    // Any character above 0x7F counts as non-ASCII.
    for (wchar_t c : name) nonAscii = nonAscii || c > 0x7F;
    REQUIRE_MESSAGE(nonAscii, "the folder's name has non-ASCII letters");

    // The program lies in a folder named after the program inside the unpacked folder.
    const std::wstring dir = parent + L"\\" + name + L"\\Telvarion";
    Running program = StartAndWait(dir);
    CHECK_MESSAGE(program.panel, "the portable program passes its integrity check and runs\n", Transcript(program));
    // Checked only when the child started; otherwise the panel check above has already failed.
    if (program.child) CHECK_FALSE(program.child->HasLine("Load Telvarion.dll Failed"));
}

namespace {
// The top-level window of a process (0: of any process) whose child `id` exists, within the timeout.
struct DialogSearch {
    DWORD processId;
    int id;
    HWND found;
};
// Skips windows of other processes (when a process id is given), hidden windows and windows
// without the wanted child. Returning FALSE stops EnumWindows at the first match.
BOOL CALLBACK MatchDialog(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<DialogSearch*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if ((search->processId && owner != search->processId) || !IsWindowVisible(hwnd) || !GetDlgItem(hwnd, search->id))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}
// Enumerates all top-level windows again at each poll. found stays null when the timeout passes
// with no match.
HWND WaitForDialogOf(DWORD processId, int id, DWORD timeoutMs) {
    DialogSearch search{processId, id, nullptr};
    WaitUntil(
        [&] {
            EnumWindows(MatchDialog, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        timeoutMs);
    return search.found;
}

// The text of the first descendant window whose class begins with `prefix`, or empty. The text
// is asked of the window itself: for another process's window GetWindowText gives only its caption.
struct TextSearch {
    std::wstring prefix, text;
};
BOOL CALLBACK MatchClassPrefix(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<TextSearch*>(param);
    // A case-insensitive prefix match; for example, the prefix "RichEdit" matches the class
    // "RichEdit20W".
    if (_wcsnicmp(ClassNameOf(hwnd).c_str(), search->prefix.c_str(), search->prefix.size())) return TRUE;
    const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    // One extra character for the terminator that WM_GETTEXT writes.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // WM_GETTEXT returns the number of characters copied, so the resize drops the terminator and
    // any surplus.
    text.resize(static_cast<size_t>(copied));
    search->text = text;
    // The search stops at the first match even when its text is empty. Callers that need text poll
    // until it is not empty.
    return FALSE;
}
std::wstring DescendantText(HWND parent, const std::wstring& prefix) {
    TextSearch search{prefix, L""};
    // EnumChildWindows also visits children of children, so controls nested inside wizard pages
    // are found.
    EnumChildWindows(parent, MatchClassPrefix, reinterpret_cast<LPARAM>(&search));
    return search.text;
}

// The first descendant window of a class, or null.
struct ClassSearch {
    const wchar_t* name;
    HWND found;
};
BOOL CALLBACK MatchClass(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ClassSearch*>(param);
    // A case-insensitive match of the whole class name, unlike the prefix search above.
    if (_wcsicmp(ClassNameOf(hwnd).c_str(), search->name)) return TRUE;
    search->found = hwnd;
    return FALSE;
}
HWND Descendant(HWND parent, const wchar_t* className) {
    ClassSearch search{className, nullptr};
    EnumChildWindows(parent, MatchClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

const int kNext = 1, kHeaderTitle = 1037;  // the Next button and the header's title on the wizard

void Click(HWND wizard, int id) {
    // Posted, so the test never blocks on the wizard's thread. The message carries the button id,
    // BN_CLICKED and the button's handle, as a real click does.
    PostMessageW(wizard, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(wizard, id)));
}

// The setup language, as setup remembers it: with it the wizards ask for none.
const wchar_t kSetupLanguageKey[] = L"Software\\Telvarion\\Setup";
// Written in this process's default view. Failure to create the key ends the case; the value's
// size includes the terminator.
void RememberEnglish() {
    HKEY key = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSetupLanguageKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
            ERROR_SUCCESS);
    const wchar_t english[] = L"1033";
    RegSetValueExW(key, L"Language", 0, REG_SZ, reinterpret_cast<const BYTE*>(english), sizeof english);
    RegCloseKey(key);
}

}  // namespace

TEST_CASE("notices: the installer shows the notices after its welcome page, to read, with a Next button") {
    StartClean();
    // The language dialog is skipped when the language is remembered from an installation.
    RememberEnglish();

    // No /S, so the installer shows its wizard.
    std::wstring line = L"\"" + Newer().setup + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may change the command line it gets, so it is passed the string's writable
    // buffer.
    REQUIRE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));

    // Waits for a visible window of this installer process that has the header title control.
    const HWND wizard = WaitForDialogOf(process.dwProcessId, kHeaderTitle, kStart);
    CHECK_MESSAGE(wizard, "the installer's wizard appears");
    if (wizard) {
        // The caption of Next on the welcome page, compared below with the caption on the notices
        // page.
        const std::wstring next = WindowText(GetDlgItem(wizard, kNext));
        Click(wizard, kNext);
        std::wstring notices;
        // The rich edit may appear empty before its text is loaded, so the test polls until
        // DescendantText returns something.
        CHECK_MESSAGE(WaitUntil(
                          [&] {
                              notices = DescendantText(wizard, L"RichEdit");
                              return !notices.empty();
                          },
                          kStart),
                      "the page after the welcome page shows a text");
        CHECK(Narrow(WindowText(GetDlgItem(wizard, kHeaderTitle))) == "Notices");
        // Each text must occur somewhere in the notices shown.
        for (const char* text : {"mingw-w64 runtime", "GCC RUNTIME LIBRARY EXCEPTION", "zlib License"}) {
            CAPTURE(text);
            CHECK_MESSAGE(Narrow(notices).find(text) != std::string::npos, "the page shows NOTICES.txt");
        }
        CHECK_MESSAGE(WindowText(GetDlgItem(wizard, kNext)) == next, "a Next button, not one that agrees to terms");
    }
    // The installer is ended whatever happened, its handles are closed, and the
    // remembered-language keys are removed, the subkey before its parent.
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, kStart);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSetupLanguageKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Telvarion");
}

TEST_CASE("uninstall: \"Remove my settings\", ticked from the keyboard, removes the user's settings and their folder") {
    StartClean();
    const std::wstring dir = DefaultInstallDir();
    const TreeRun setup = Setup(Newer());
    REQUIRE_MESSAGE(setup.finished, setup.Transcript());
    // The settings the program keeps for the user who uninstalls.
    CreateDirectoryW(UserFolder().c_str(), nullptr);
    REQUIRE(CopyFileW((dir + L"\\Resource\\Custom.ini").c_str(), UserIni().c_str(), FALSE));
    RememberEnglish();

    // The uninstaller as the Add/Remove list starts it; it hands over to a copy of itself.
    const std::optional<std::wstring> command = RegText(HKEY_LOCAL_MACHINE, kUninstallKey, L"UninstallString");
    REQUIRE(command);
    TreeRun uninstall;
    // RunProcessTree blocks until the uninstaller's processes end, so it runs on a thread while
    // this thread drives the wizard. uninstall is read only after join.
    std::thread runner([&] { uninstall = RunProcessTree(*command, kSetupTimeout); });

    // The confirmation page, then the components: the first is the program, which always goes;
    // the second is the settings, unticked by default.
    const HWND wizard = WaitForDialogOf(0, kHeaderTitle, kStart);
    CHECK_MESSAGE(wizard, "the uninstaller's wizard appears");
    HWND tree = nullptr;
    if (wizard) {
        Click(wizard, kNext);
        // The tree view may exist before its page is shown, so it is also required to be visible.
        WaitUntil([&] { return (tree = Descendant(wizard, WC_TREEVIEWW)) != nullptr && IsWindowVisible(tree); },
                  kStart);
    }
    CHECK_MESSAGE(tree, "the second page lists the parts to remove");
    HTREEITEM settings = nullptr;
    if (tree) {
        // The first root item is the program; the settings are its next sibling.
        const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
        settings =
            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(root)));
        CHECK_MESSAGE(settings, "two parts are listed");
    }
    if (tree && settings) {
        // The state-image bits of the item, which change when its tick changes.
        const auto ticks = [&] {
            return SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(settings), TVIS_STATEIMAGEMASK);
        };
        const LRESULT before = ticks();
        // The wizard is brought forward before the keystroke is sent.
        SetForegroundWindow(wizard);
        // Selects the settings item, so the Space key acts on it.
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(settings));
        PostMessageW(tree, WM_KEYDOWN, VK_SPACE, 0);
        // 0xC0000000 sets the previous-state and transition bits that a key-up carries.
        PostMessageW(tree, WM_KEYUP, VK_SPACE, 0xC0000000);
        CHECK_MESSAGE(WaitUntil([&] { return ticks() != before; }, kStart), "Space ticks the selected part");
        // Uninstall, and Close once the uninstaller is done.
        Click(wizard, kNext);
        CHECK_MESSAGE(WaitUntil([&] { return !KeyExists(HKEY_LOCAL_MACHINE, kUninstallKey); }, kSetupTimeout),
                      "the uninstallation ran");
        // Next becomes Close once the uninstaller is done; it is clicked when enabled, or after
        // kStart at the latest.
        WaitUntil([&] { return IsWindowEnabled(GetDlgItem(wizard, kNext)) != FALSE; }, kStart);
        Click(wizard, kNext);
    }
    // When the wizard never appeared, this join waits until RunProcessTree's own timeout ends the
    // run.
    runner.join();
    CHECK_MESSAGE(uninstall.finished, "the uninstaller ended\n", uninstall.Transcript());
    CHECK_MESSAGE(!FileExists(dir), "nothing is left of the installation folder");
    CHECK_MESSAGE(!FileExists(UserIni()), "the user's settings are gone");
    CHECK_MESSAGE(!FileExists(UserFolder()), "and so is their folder");
    // The remembered language and its parent key are removed, the subkey first, so the next case
    // starts without them.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kSetupLanguageKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Telvarion");
}
