// Copying and appending text into fixed buffers: every result is terminated, nothing is
// written past the buffer, and the caller learns whether the whole text fitted.
#pragma once
#include <cstddef>

// Copies or appends `text` (null adds nothing) into `buffer` of `units` units; returns false
// when it had to be cut, or when there is no buffer. Appending goes after the buffer's first
// null, or after its first `units - 1` units when it has none there.
bool CopyText(wchar_t* buffer, size_t units, const wchar_t* text);
bool AppendText(wchar_t* buffer, size_t units, const wchar_t* text);

template <size_t N>
bool CopyText(wchar_t (&buffer)[N], const wchar_t* text) {
    return CopyText(buffer, N, text);
}
template <size_t N>
bool AppendText(wchar_t (&buffer)[N], const wchar_t* text) {
    return AppendText(buffer, N, text);
}
