// Loads the device library from the program directory by its full path.
#pragma once
#include <windows.h>

// Writes the path to the debugger output and loads it; null when it cannot be loaded or
// lacks one of its four operations (then it is freed again).
HMODULE LoadDeviceLibrary();

// The first of the library's four operations (two names, two ordinals) that `library` does
// not export, or null when it has them all.
const wchar_t* MissingDeviceOperation(HMODULE library);
