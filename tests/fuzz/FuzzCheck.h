// What the fuzz targets share: a broken invariant stops the run with the invariant's name, so
// that libFuzzer keeps the input that broke it; the input read as UTF-16 units; a text in a
// block of exactly its size.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The text and its terminator in a heap block of exactly that size, so that a read past the
// terminator is caught (a string's own buffer may be larger, or inside the string object).
template <typename Unit, typename Text>
std::vector<Unit> Exact(const Text& text) {
    std::vector<Unit> units(text.size() + 1, Unit(0));
    std::copy(text.begin(), text.end(), units.begin());
    return units;
}

}  // namespace fuzz
