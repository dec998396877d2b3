// The panel picture's checksum over any bytes.
#include <cstring>
#include <vector>

#include "core/Checksum.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // libFuzzer hands over exactly `size` bytes, so a read past the last word is caught.
    const uint32_t sum = checksum::ComputeFileChecksum(data, size);
    fuzz::Require(checksum::ComputeFileChecksum(data, size) == sum, "the same bytes give the same checksum");

    // The complete words, read as the little-endian values they are, one at a time.
    uint32_t expected = checksum::kInitialValue;
    for (size_t i = 0; i + 4 <= size; i += 4)
        expected ^=
            uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 24;
    fuzz::Require(sum == expected, "the XOR of every complete little-endian word");

    // The last incomplete word takes no part: it may be dropped or changed.
    const size_t complete = size - size % 4;
    fuzz::Require(checksum::ComputeFileChecksum(data, complete) == sum, "an incomplete last word is ignored");
    if (complete < size) {
        std::vector<unsigned char> changed(data, data + size);
        for (size_t i = complete; i < size; ++i) changed[i] = static_cast<unsigned char>(~changed[i]);
        fuzz::Require(checksum::ComputeFileChecksum(changed.data(), size) == sum,
                      "changing an incomplete last word changes nothing");
    }
    return 0;
}
