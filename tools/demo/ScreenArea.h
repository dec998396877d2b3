// The screen, or a part of it, saved as a 24-bit BMP file: the demo's screenshots.
#pragma once
#include <windows.h>

// Saves the part of the screen that `area` gives (the whole screen when null) to `path`;
// false when the part is empty or the file could not be written.
bool SaveScreenArea(const RECT* area, const wchar_t* path);
