// The language files' names: which file a system language starts with, and which names from
// LangType.ini the program may open. Both are plain text rules, shared by the program and its
// native tests.
#pragma once
#include <cstdint>

// The default file for a system language identifier (LANGID), keyed by its low 8 bits; the
// one exception is Chinese, whose Taiwan variant (0x0404) takes the traditional file.
// English.ini for a language without a file of its own.
const wchar_t* DefaultLanguageFile(uint16_t language);

// A file name from LangType.ini names a file in the language folder or below it. One that
// climbs out ("..\\x.ini"), starts at a root or names a drive or a stream would make the
// program read, and hand to the device library, a file of somebody else's choosing.
bool StaysInLanguageFolder(const char16_t* name);
// The same for the platform's wide strings (UTF-16 on Windows).
bool StaysInLanguageFolder(const wchar_t* name);
