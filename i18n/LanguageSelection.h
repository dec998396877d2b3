// Which language file the program uses: the user's saved choice when LangType.ini maps it to
// a file, otherwise a default from the system language.
#pragma once
#include "framework/Text.h"

#include <windows.h>

// The full path of the current language file; empty until the start-up selection.
extern wchar_t g_szLanguagePath[kTextUnits];

// Chooses the language at start and makes it current.
void SelectStartupLanguage();

// A language picked from the tray menu (command id 1..99): saves the choice and, when
// LangType.ini names a file for it in the language folder or below, makes that file current. Returns whether it
// switched; the caller then refreshes the tooltip and tells the device library.
bool OnLanguageCommand(int commandId);
