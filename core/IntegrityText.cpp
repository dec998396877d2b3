#include "core/IntegrityText.h"

#include "core/Checksum.h"

namespace checksum {
namespace {

constexpr bool SameName(const char16_t* a, const wchar_t* b) {
    for (; *a || *b; ++a, ++b)
        if (char32_t(*a) != char32_t(*b)) return false;
    return true;
}

constexpr bool SameKeys() {
    for (size_t i = 0; i < kTextValueCount; ++i)
        if (!SameName(kTextKeys[i], kTextKeysW[i])) return false;
    return true;
}
static_assert(SameKeys(), "the two spellings of the checksummed keys must agree");

// The checksum of the values' join, read value by value where the join would have them.
template <class View>
uint32_t ChecksumOfJoined(const View (&values)[kTextValueCount]) {
    size_t length = 0;
    for (const View& value : values) length += value.size();
    size_t current = 0;  // the value that holds the unit asked for last
    size_t start = 0;    // where that value starts in the join
    return ComputeTextChecksumOf(length, [&](size_t i) {
        while (i - start >= values[current].size()) start += values[current++].size();
        return char16_t(values[current][i - start]);
    });
}

}  // namespace

uint32_t ComputeTextValuesChecksum(const std::u16string_view (&values)[kTextValueCount]) {
    return ChecksumOfJoined(values);
}

#ifdef _WIN32
uint32_t ComputeTextValuesChecksum(const std::wstring_view (&values)[kTextValueCount]) {
    return ChecksumOfJoined(values);
}
#endif

}  // namespace checksum
