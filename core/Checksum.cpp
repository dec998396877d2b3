/*
 * Computes the picture checksum over whole 32-bit words, and the text checksum through the shared
 * template.
 */
#include "core/Checksum.h"

namespace checksum {

uint32_t ComputeFileChecksum(const unsigned char* bytes, size_t count) {
    uint32_t sum = kInitialValue;
    // With count 6, only bytes 0 to 3 take part, and bytes 4 and 5 are ignored.
    for (size_t i = 0; i + 4 <= count; i += 4)
        sum ^= uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
               uint32_t(bytes[i + 3]) << 24;
    return sum;
}

uint32_t ComputeTextChecksum(const char16_t* text, size_t length) {
    return ComputeTextChecksumOf(length, [text](size_t i) { return text[i]; });
}

}  // namespace checksum
