/*
 * Picks the language file path and loads it through the language manager. At start, a default from
 * the system language is set first, then replaced by the file that the list's [Files] section maps
 * to the saved LanguageID. A tray command saves its own key and switches the same way. LoadCurrent
 * does nothing when no manager exists.
 */
#include "i18n/LanguageSelection.h"
#include "config/Configuration.h"
#include "config/ProgramPath.h"
#include "core/LanguageFile.h"
#include "framework/Text.h"
#include "i18n/LanguageManager.h"
#include "platform/Platform.h"

wchar_t g_szLanguagePath[kTextUnits];

namespace {

constexpr size_t kListValueUnits = 256;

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

void SelectStartupLanguage() {
    const LANGID language = Platform().GetSystemDefaultLangID();
    SetLanguagePath(DefaultLanguageFile(language));

    wchar_t listPath[kTextUnits] = L"";
    const bool haveList = LanguageListFile(listPath);
    // Three units hold a two-digit key and its terminator.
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
    // For example, commandId 8 with ID_LANGUAGE_FIRST 1 gives key "7". The key is saved before the
    // lookup, so it is stored even when no file follows.
    FormatText(key, 3, L"%d", commandId - ID_LANGUAGE_FIRST);
    WriteIniString(szUserIniPath, szAppSection, L"LanguageID", key);

    wchar_t file[kListValueUnits] = L"";
    if (haveList) GetPrivateProfileStringW(L"Files", key, L"", file, kListValueUnits, listPath);
    if (!file[0]) return false;
    if (!SetLanguagePath(file)) return false;
    LoadCurrent();
    return true;
}
