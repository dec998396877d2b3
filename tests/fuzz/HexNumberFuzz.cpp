// The hexadecimal reader of the configuration's checksums: any text, either width of unit.
#include <cstdio>
#include <string>

#include "core/HexNumber.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

std::u16string Hex(uint32_t value, const char* format) {
    char text[16];
    std::snprintf(text, sizeof text, format, unsigned(value));
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

uint32_t Parse(const std::u16string& text) { return ParseHex32(fuzz::Exact<char16_t>(text).data()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = fuzz::Units(data, size);
    const uint32_t value = Parse(text);

    // The platform's wide strings read the same units the same way.
    fuzz::Require(ParseHex32(fuzz::Exact<wchar_t>(text).data()) == value, "both unit widths give the same value");

    // Whatever was read, writing it back in any of the forms a deployer may use reads the same.
    fuzz::Require(Parse(Hex(value, "%x")) == value, "lowercase digits read back");
    fuzz::Require(Parse(Hex(value, "%X")) == value, "uppercase digits read back");
    fuzz::Require(Parse(Hex(value, " \t0x%08x")) == value, "blanks, prefix and leading zeros read back");
    fuzz::Require(Parse(Hex(value, "+0X%X;")) == value, "a plus sign and a trailing other unit read back");
    fuzz::Require(Parse(Hex(value, "-%x")) == 0u - value, "a minus sign negates");
    // More digits than 32 bits hold clamp, whatever they are.
    fuzz::Require(Parse(Hex(value, "1%08x")) == 0xFFFFFFFFu, "a ninth digit clamps");
    return 0;
}
