// Paths under the program folder. Every one is built here, and a path that would not fit its
// buffer is refused rather than cut: a cut path can name another file.
#pragma once
#include "core/PathText.h"
#include "framework/Text.h"

#include <windows.h>

// The directory of the executable, without a trailing separator; empty when unknown. Asks
// the platform afresh at every call. `module` may be null (the executable itself).
struct ModuleDir {
    wchar_t text[kTextUnits + 1];
    operator const wchar_t*() const { return text; }
};
ModuleDir GetModuleDir(HMODULE module = nullptr);

// The program folder, then `folder` (may be null) and `file`, each after a backslash:
// ProgramFile(path, L"Resource", L"Custom.ini"). False, with `path` empty, when it would not fit.
bool ProgramFile(wchar_t (&path)[kTextUnits], const wchar_t* folder, const wchar_t* file);

// The panel's face, Resource\bk.bmp: deployments ship it and the sealing tool checksums it
// under this name.
constexpr wchar_t kPanelPictureName[] = L"bk.bmp";
// Painted by the panel at every erase and checksummed at start.
bool PanelPictureFile(wchar_t (&path)[kTextUnits]);

// The list of languages, Language\LangType.ini: deployments ship it under this name.
constexpr wchar_t kLanguageListName[] = L"LangType.ini";
// Read by the tray menu for its titles and by the language selection for their files.
bool LanguageListFile(wchar_t (&path)[kTextUnits]);

// The program folder with `tail` appended exactly as written, for names that bring their own
// separator or, like the sibling program's, are joined without one. False, with `path`
// empty, when it would not fit.
bool ProgramPath(wchar_t (&path)[kTextUnits], const wchar_t* tail);
