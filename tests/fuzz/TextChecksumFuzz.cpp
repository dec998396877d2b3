// The checksum of the seven configuration texts: any values, split anywhere.
#include <string>
#include <string_view>
#include <vector>

#include "core/Checksum.h"
#include "core/IntegrityText.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using checksum::kTextValueCount;
using Values = std::u16string_view[kTextValueCount];

// The text cut into seven values at the given lengths; the last takes the rest.
void Split(std::u16string_view text, const uint8_t* lengths, Values& values) {
    size_t at = 0;
    for (size_t i = 0; i < kTextValueCount; ++i) {
        const size_t length = i + 1 < kTextValueCount ? lengths[i] % (text.size() - at + 1) : text.size() - at;
        values[i] = text.substr(at, length);
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two sets of six value lengths, then the text.
    constexpr size_t kHeader = 2 * (kTextValueCount - 1);
    if (size < kHeader) return 0;
    const std::u16string text = fuzz::Units(data + kHeader, size - kHeader);

    Values first, second;
    Split(text, data, first);
    Split(text, data + kTextValueCount - 1, second);

    fuzz::Require(checksum::JoinTextValues(first) == text, "the values join in order without separators");
    // A heap block of exactly the text's units, so that a read past its end is caught.
    const std::vector<char16_t> exact(text.begin(), text.end());
    const uint32_t sum = checksum::ComputeTextChecksum(exact.data(), exact.size());
    fuzz::Require(checksum::ComputeTextValuesChecksum(first) == sum, "the checksum of the joined text");
    fuzz::Require(checksum::ComputeTextValuesChecksum(second) == sum, "where the values part changes nothing");

    // Only units 4k and 4k + 1 of a group that more units follow take part.
    uint32_t expected = checksum::kInitialValue;
    for (size_t k = 0; 4 * k + 4 < text.size(); ++k)
        expected ^= uint32_t(text[4 * k]) | uint32_t(text[4 * k + 1]) << 16;
    fuzz::Require(sum == expected, "units 4k (low half) and 4k + 1 (high half) of every group that units follow");
    return 0;
}
