// Text helpers for test messages and comparisons: wide text made narrow so that doctest prints
// both sides of a failed check, and finding what a journal or transcript holds. Header-only, so
// that the demo runner, which borrows the debuggee, needs nothing more.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

// UTF-8, so that no two different texts read alike.
inline std::string Narrow(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &narrow[0], size, nullptr, nullptr);
    return narrow;
}

// ASCII (or Latin-1) text widened unit for unit.
inline std::wstring Widen(const std::string& text) {
    std::wstring wide;
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// How many times `part` occurs in `text`, overlapping occurrences included.
inline size_t CountOf(const std::wstring& text, const std::wstring& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

inline bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}
