/*
 * Bounded copy and append stop at the buffer's end, keep what fitted, and report whether the text
 * was cut.
 */
#include "core/BoundedText.h"

bool CopyText(wchar_t* buffer, size_t units, const wchar_t* text) {
    if (!buffer || units == 0) return false;
    buffer[0] = L'\0';
    return AppendText(buffer, units, text);
}

bool AppendText(wchar_t* buffer, size_t units, const wchar_t* text) {
    if (!buffer || units == 0) return false;
    size_t used = 0;
    while (used < units - 1 && buffer[used]) ++used;
    if (!text) return true;
    for (; *text; ++text) {
        // With units 4, appending "cd" to "ab" writes "abc" and returns false.
        if (used + 1 >= units) {
            buffer[used] = L'\0';
            return false;
        }
        buffer[used++] = *text;
    }
    buffer[used] = L'\0';
    return true;
}
