#include "i18n/LanguageSelection.h"
#include "config/Configuration.h"
#include "config/ProgramPath.h"
#include "framework/Text.h"
#include "i18n/LanguageManager.h"
#include "platform/Platform.h"

#include <cwchar>

wchar_t g_szLanguagePath[kTextUnits];

namespace {

constexpr size_t kListValueUnits = 256;

// The Hebrew file's name, misspelt as it has always shipped: installed Language folders and
// their LangType.ini name the file this way.
constexpr wchar_t kHebrewFile[] = L"Hevrew.ini";

struct DefaultFile {
    BYTE primary;
    const wchar_t* file;
};
const DefaultFile kDefaults[] = {
    {0x06, L"Denmark.ini"}, {0x09, L"English.ini"}, {0x0A, L"Spanish.ini"},  {0x0B, L"Finland.ini"},
    {0x0C, L"French.ini"},  {0x0D, kHebrewFile},    {0x11, L"Japanese.ini"}, {0x12, L"Korea.ini"},
    {0x13, L"Dutch.ini"},   {0x19, L"Russian.ini"}, {0x1D, L"Sweden.ini"},   {0x2A, L"Vietnamese.ini"},
};

// A file name from LangType.ini names a file in the language folder or below it. One that
// climbs out ("..\\x.ini"), starts at a root or names a drive or a stream would make the
// program read, and hand to the device library, a file of somebody else's choosing.
bool StaysInLanguageFolder(const wchar_t* name) {
    if (!name[0] || name[0] == L'\\' || name[0] == L'/' || wcschr(name, L':')) return false;
    const wchar_t* part = name;
    for (const wchar_t* p = name;; ++p) {
        if (*p != L'\\' && *p != L'/' && *p != L'\0') continue;
        // A part of dots and blanks alone with two dots or more leads up: the platform drops
        // trailing dots and blanks, so ". ." and "..." may mean "..".
        int dots = 0;
        bool onlyDots = true;
        for (const wchar_t* c = part; c < p; ++c) {
            if (*c == L'.')
                ++dots;
            else if (*c != L' ')
                onlyDots = false;
        }
        if (onlyDots && dots >= 2) return false;
        if (!*p) return true;
        part = p + 1;
    }
}

// A path that does not fit keeps the current file rather than naming a cut one.
bool SetLanguagePath(const wchar_t* fileName) {
    wchar_t path[kTextUnits];
    if (!StaysInLanguageFolder(fileName) || !ProgramFile(path, L"Language", fileName)) return false;
    CopyText(g_szLanguagePath, path);
    return true;
}

void LoadCurrent() {
    if (CLanguageManager* languages = CLanguageManager::Instance()) languages->LoadLanguageFile(g_szLanguagePath);
}

}  // namespace

const wchar_t* DefaultLanguageFile(LANGID language) {
    const BYTE primary = LOBYTE(language);
    if (primary == 0x04) return language == 0x0404 ? L"ChineseT.ini" : L"ChineseS.ini";
    for (const DefaultFile& entry : kDefaults)
        if (entry.primary == primary) return entry.file;
    return L"English.ini";
}

void SelectStartupLanguage() {
    const LANGID language = Platform().GetSystemDefaultLangID();
    SetLanguagePath(DefaultLanguageFile(language));

    wchar_t listPath[kTextUnits] = L"";
    const bool haveList = LanguageListFile(listPath);
    wchar_t saved[3] = L"";
    ReadIniString(szUserIniPath, szAppSection, L"LanguageID", L"", saved, 3);
    wchar_t file[kListValueUnits] = L"";
    if (haveList && saved[0]) GetPrivateProfileStringW(L"Files", saved, L"", file, kListValueUnits, listPath);
    if (file[0]) SetLanguagePath(file);

    LoadCurrent();
}

bool OnLanguageCommand(int commandId) {
    wchar_t listPath[kTextUnits] = L"";
    const bool haveList = LanguageListFile(listPath);
    wchar_t key[3];
    FormatText(key, 3, L"%d", commandId - ID_LANGUAGE_FIRST);
    WriteIniString(szUserIniPath, szAppSection, L"LanguageID", key);

    wchar_t file[kListValueUnits] = L"";
    if (haveList) GetPrivateProfileStringW(L"Files", key, L"", file, kListValueUnits, listPath);
    if (!file[0]) return false;
    if (!SetLanguagePath(file)) return false;
    LoadCurrent();
    return true;
}
