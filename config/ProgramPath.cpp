#include "config/ProgramPath.h"

void CutToDirectory(wchar_t* path) {
    wchar_t* last = nullptr;
    for (wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') last = p;
    if (last)
        *last = L'\0';
    else
        path[0] = L'\0';
}

ModuleDir GetModuleDir(HMODULE module) {
    ModuleDir dir = {};
    GetModuleFileNameW(module, dir.text, static_cast<DWORD>(kTextUnits));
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
    const bool fits = FormatText(path, kTextUnits, L"%s%s", GetModuleDir().text, tail);
    if (!fits) path[0] = L'\0';
    return fits;
}
