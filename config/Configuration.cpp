#include "config/Configuration.h"
#include "config/ProgramPath.h"
#include "framework/Handles.h"

#include <shlobj.h>
#include <cwchar>
#include <iterator>

wchar_t szInstallIniPath[kTextUnits];
wchar_t szUserIniPath[kTextUnits];
wchar_t szAppSection[kTextUnits];

namespace {

bool CanOpenForReading(const wchar_t* file) {
    if (!file || !*file) return false;
    const UniqueFileHandle handle(CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(handle);
}

// APPDATA normally comes from the environment; without it, the shell's own answer for the
// same folder keeps the per-user copy where the user's other programs keep theirs.
bool ApplicationDataFolder(wchar_t* buffer, size_t units) {
    const DWORD got = GetEnvironmentVariableW(L"APPDATA", buffer, static_cast<DWORD>(units));
    if (got > 0 && got < units) return true;
    if (got >= units) return false;  // set, but longer than any path we could build on it
    wchar_t shell[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, shell))) return false;
    return CopyText(buffer, units, shell);
}

// What the program writes to the per-user copy: the two volumes and the chosen language. A
// refresh after an upgrade takes them into the fresh copy; the rest comes from the new
// installation copy. A null section is the application section.
struct SavedValue {
    const wchar_t* section;
    const wchar_t* key;
};
constexpr SavedValue kSavedValues[] = {
    {L"Device", L"iSpkVolume"}, {L"Device", L"iMicVolume"}, {nullptr, L"LanguageID"}};

// Replaces an outdated per-user copy with a fresh copy of the installation copy, keeping the
// saved values that the old copy held (an empty value counts as none). When the old copy
// cannot be deleted, the copy fails and the old one stays in use as it is. When it was deleted
// but no fresh copy can be made (the installation copy is missing or cannot be read), the saved
// values are still written to the per-user path, in a file of their own without a version, so
// that a later start, with the installation copy back, refreshes it and carries them on.
void RefreshUserCopy(const wchar_t* userFolder, const wchar_t* userPath) {
    wchar_t appSection[kTextUnits] = L"";
    ReadIniString(szInstallIniPath, L"Company", L"Company", L"SoftInfo", appSection, kTextUnits);
    wchar_t saved[std::size(kSavedValues)][kTextUnits] = {};
    for (size_t i = 0; i < std::size(kSavedValues); ++i)
        ReadIniString(userPath, kSavedValues[i].section ? kSavedValues[i].section : appSection, kSavedValues[i].key,
                      L"", saved[i], kTextUnits);

    DeleteFileW(userPath);
    CreateDirectoryW(userFolder, nullptr);
    CopyFileW(szInstallIniPath, userPath, TRUE);  // the saved values are written even when this fails
    // The copy takes the installation file's time, and the profile functions may keep the
    // outdated copy read above for a file of that time: release files carry whole seconds, so two
    // releases made within one second look alike. Forget it before writing into the new file.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, userPath);
    for (size_t i = 0; i < std::size(kSavedValues); ++i)
        if (saved[i][0])
            WriteIniString(userPath, kSavedValues[i].section ? kSavedValues[i].section : appSection,
                           kSavedValues[i].key, saved[i]);
}

}  // namespace

void PrepareConfiguration() {
    ProgramFile(szInstallIniPath, L"Resource", L"Custom.ini");

    wchar_t software[kTextUnits] = L"";
    ReadIniString(szInstallIniPath, L"SoftInfo", L"Software", L"SoftInfo", software, kTextUnits);

    wchar_t appData[kTextUnits] = L"";
    wchar_t userFolder[kTextUnits] = L"";
    wchar_t userPath[kTextUnits] = L"";
    if (!ApplicationDataFolder(appData, kTextUnits) ||
        !FormatText(userFolder, kTextUnits, L"%s\\%s", appData, software) ||
        !FormatText(userPath, kTextUnits, L"%s\\%s\\%s", appData, software, L"Custom.ini")) {
        userFolder[0] = userPath[0] = L'\0';
    }

    if (userPath[0] && szInstallIniPath[0]) {
        if (!CanOpenForReading(userPath)) {
            CreateDirectoryW(userFolder, nullptr);
            CopyFileW(szInstallIniPath, userPath, TRUE);
        } else {
            wchar_t installVersion[kTextUnits] = L"";
            wchar_t userVersion[kTextUnits] = L"";
            ReadIniString(szInstallIniPath, L"SoftInfo", L"Version", L"0", installVersion, kTextUnits);
            ReadIniString(userPath, L"SoftInfo", L"Version", L"0", userVersion, kTextUnits);
            if (wcscmp(installVersion, userVersion) != 0) RefreshUserCopy(userFolder, userPath);
        }
    }
    CopyText(szUserIniPath, userPath);

    ReadIniString(szInstallIniPath, L"Company", L"Company", L"SoftInfo", szAppSection, kTextUnits);
}

DWORD ReadAppString(const wchar_t* key, wchar_t* buffer) {
    return ReadIniString(szInstallIniPath, szAppSection, key, L"", buffer, kTextUnits);
}

int ReadIniIfExists(const wchar_t* file, const wchar_t* section, const wchar_t* key, wchar_t* buffer) {
    if (!file || !section || !key || !buffer) return 0;
    if (!CanOpenForReading(file)) return 0;
    return static_cast<int>(GetPrivateProfileStringW(section, key, L"", buffer, kTextUnits, file));
}

DWORD ReadIniString(const wchar_t* file, const wchar_t* section, const wchar_t* key, const wchar_t* fallback,
                    wchar_t* buffer, DWORD units) {
    if (!file || !*file) {
        CopyText(buffer, units, fallback);
        return static_cast<DWORD>(wcslen(buffer));
    }
    return GetPrivateProfileStringW(section, key, fallback, buffer, units, file);
}

UINT ReadIniInt(const wchar_t* file, const wchar_t* section, const wchar_t* key, int fallback) {
    if (!file || !*file) return static_cast<UINT>(fallback);
    return GetPrivateProfileIntW(section, key, fallback, file);
}

BOOL WriteIniString(const wchar_t* file, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    if (!file || !*file) return FALSE;
    return WritePrivateProfileStringW(section, key, value, file);
}
