#include "core/LanguageFile.h"

namespace {

// The Hebrew file's name, misspelt as it has always shipped: installed Language folders and
// their LangType.ini name the file this way.
constexpr wchar_t kHebrewFile[] = L"Hevrew.ini";

struct DefaultFile {
    uint8_t primary;
    const wchar_t* file;
};
constexpr DefaultFile kDefaults[] = {
    {0x06, L"Denmark.ini"}, {0x09, L"English.ini"}, {0x0A, L"Spanish.ini"},  {0x0B, L"Finland.ini"},
    {0x0C, L"French.ini"},  {0x0D, kHebrewFile},    {0x11, L"Japanese.ini"}, {0x12, L"Korea.ini"},
    {0x13, L"Dutch.ini"},   {0x19, L"Russian.ini"}, {0x1D, L"Sweden.ini"},   {0x2A, L"Vietnamese.ini"},
};

bool IsSeparator(char32_t c) { return c == '\\' || c == '/'; }

template <typename Unit>
bool StaysInFolder(const Unit* name) {
    if (!name || !name[0] || IsSeparator(char32_t(name[0]))) return false;
    const Unit* part = name;
    for (const Unit* p = name;; ++p) {
        if (*p == ':') return false;
        if (!IsSeparator(char32_t(*p)) && *p != 0) continue;
        // A part of dots and blanks alone with two dots or more leads up: the platform drops
        // trailing dots and blanks, so ". ." and "..." may mean "..".
        int dots = 0;
        bool onlyDots = true;
        for (const Unit* c = part; c < p; ++c) {
            if (*c == '.')
                ++dots;
            else if (*c != ' ')
                onlyDots = false;
        }
        if (onlyDots && dots >= 2) return false;
        if (!*p) return true;
        part = p + 1;
    }
}

}  // namespace

const wchar_t* DefaultLanguageFile(uint16_t language) {
    const auto primary = static_cast<uint8_t>(language & 0xFF);
    if (primary == 0x04) return language == 0x0404 ? L"ChineseT.ini" : L"ChineseS.ini";
    for (const DefaultFile& entry : kDefaults)
        if (entry.primary == primary) return entry.file;
    return L"English.ini";
}

bool StaysInLanguageFolder(const char16_t* name) { return StaysInFolder(name); }
bool StaysInLanguageFolder(const wchar_t* name) { return StaysInFolder(name); }
