// Which language file the program uses: the user's saved choice when LangType.ini maps it to
// a file, otherwise a default from the system language.
#pragma once
#include "framework/Text.h"
#include "ids.h"

#include <windows.h>

// The full path of the current language file; empty until the start-up selection.
extern wchar_t g_szLanguagePath[kTextUnits];

// Chooses the language at start and makes it current.
void SelectStartupLanguage();

// Whether a tray menu command switches language: every language item but the menu's last
// (key 99), which is shown and does nothing, as it always has.
constexpr bool IsLanguageCommand(int commandId) {
    return commandId >= ID_LANGUAGE_FIRST && commandId <= ID_LANGUAGE_FIRST + LANGUAGE_ITEMS_MAX - 2;
}

// A language picked from the tray menu (IsLanguageCommand): saves the choice and, when
// LangType.ini names a file for it in the language folder or below, makes that file current. Returns whether it
// switched; the caller then refreshes the tooltip and tells the device library.
bool OnLanguageCommand(int commandId);
