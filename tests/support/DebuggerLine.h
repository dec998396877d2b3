// The program's fixed debugger lines (diag/DebuggerLines.h) as the tests look for them: the
// tests compare with the program's own constants, never with copies of their texts.
#pragma once
#include "diag/DebuggerLines.h"

#include <cwchar>
#include <string>

// A line of one of the two-number formats, filled in as the program fills it.
inline std::wstring FilledDebuggerLine(const wchar_t* format, int first, int second) {
    wchar_t line[128];
    const int length = std::swprintf(line, sizeof line / sizeof line[0], format, first, second);
    return length < 0 ? std::wstring() : std::wstring(line, static_cast<size_t>(length));
}

// What every line of `format` begins with: its text up to the first field.
inline std::wstring DebuggerLineStart(const wchar_t* format) {
    const wchar_t* field = std::wcschr(format, L'%');
    return field ? std::wstring(format, static_cast<size_t>(field - format)) : std::wstring(format);
}
