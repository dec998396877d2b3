/*
 * Builds paths under the executable's folder by formatting into fixed buffers, and empties the
 * result whenever it would not fit.
 */
#include "config/ProgramPath.h"

ModuleDir GetModuleDir(HMODULE module) {
    ModuleDir dir = {};
    GetModuleFileNameW(module, dir.text, static_cast<DWORD>(kTextUnits));
    // The extra element keeps the text terminated even when the name filled all kTextUnits units.
    dir.text[kTextUnits] = L'\0';
    CutToDirectory(dir.text);
    return dir;
}

bool ProgramFile(wchar_t (&path)[kTextUnits], const wchar_t* folder, const wchar_t* file) {
    const bool fits = folder ? FormatText(path, kTextUnits, L"%s\\%s\\%s", GetModuleDir().text, folder, file)
                             : FormatText(path, kTextUnits, L"%s\\%s", GetModuleDir().text, file);
    if (!fits) path[0] = L'\0';
    return fits;
}

bool PanelPictureFile(wchar_t (&path)[kTextUnits]) { return ProgramFile(path, L"Resource", kPanelPictureName); }

bool LanguageListFile(wchar_t (&path)[kTextUnits]) { return ProgramFile(path, L"Language", kLanguageListName); }

bool ProgramPath(wchar_t (&path)[kTextUnits], const wchar_t* tail) {
    // No separator is added between the folder and the tail.
    const bool fits = FormatText(path, kTextUnits, L"%s%s", GetModuleDir().text, tail);
    if (!fits) path[0] = L'\0';
    return fits;
}
