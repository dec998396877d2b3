// What the fuzz targets share: a broken invariant stops the run with the invariant's name, so
// that libFuzzer keeps the input that broke it, and the input read as UTF-16 units.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline void Require(bool holds, const char* invariant) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
}

// Pairs of bytes as little-endian code units; an odd last byte is dropped.
inline std::u16string Units(const uint8_t* data, size_t size) {
    std::u16string units;
    units.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) units += char16_t(data[i] | data[i + 1] << 8);
    return units;
}

}  // namespace fuzz
