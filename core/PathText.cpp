/*
 * Cuts a path to its folder in place, in a single scan.
 */
#include "core/PathText.h"

void CutToDirectory(wchar_t* path) {
    // Stays null until a separator is seen, which sends the no-folder case below.
    wchar_t* last = nullptr;
    for (wchar_t* p = path; *p; ++p)
        if (*p == L'\\' || *p == L'/') last = p;
    if (last)
        *last = L'\0';
    else
        path[0] = L'\0';
}
