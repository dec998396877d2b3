// Bounded text into fixed buffers: every result is terminated, nothing is written past the
// buffer, and the caller learns whether the whole text fitted. Copying and appending are in
// the core (core/BoundedText.h); formatting stays here, as it is the Windows runtime's own.
#pragma once
#include "core/BoundedText.h"

#include <cstdarg>
#include <cstddef>

// INI values and paths are read into buffers of this many units (at most 259 characters).
constexpr size_t kTextUnits = 260;

// printf-style with the platform's wide conventions (%s takes a wide string). Returns false
// when the text was cut or the format failed; the buffer then holds what fitted.
bool FormatText(wchar_t* buffer, size_t units, const wchar_t* format, ...);
bool FormatTextV(wchar_t* buffer, size_t units, const wchar_t* format, va_list args);
