// The sealing tool's reading and writing of Custom.ini: any file, any value to seal into it.
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/seal/IniText.h"

namespace {

// The names the tool looks up and writes, plus spellings that differ only in case.
constexpr const char16_t* kSections[] = {u"SoftInfo", u"Company", u"Telvarion", u"TELVARION"};
constexpr const char16_t* kKeys[] = {u"checkout", u"SerialNO", u"serialno", u"Company", u"Version"};

// A value the profile reader gives back as written: no blanks or quotes at either end, no line
// break, and short enough for the reader's buffer.
std::u16string ValueFrom(const uint8_t* data, size_t size) {
    static constexpr char16_t kAlphabet[] = u"0123456789abcdefABCDEF =[];#'\"\u00e9\u4e2d";
    constexpr size_t kLetters = sizeof kAlphabet / sizeof kAlphabet[0] - 1;
    std::u16string value;
    for (size_t i = 0; i < size && value.size() < seal::kProfileValueMax; ++i) value += kAlphabet[data[i] % kLetters];
    auto edge = [](char16_t c) { return c == u' ' || c == u'"' || c == u'\''; };
    while (!value.empty() && edge(value.back())) value.pop_back();
    while (!value.empty() && edge(value.front())) value.erase(0, 1);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One byte picks the section and the key, the next eight make the value, the rest is the file.
    if (size < 9) return 0;
    const char16_t* section = kSections[data[0] % 4];
    const char16_t* key = kKeys[data[0] / 4 % 5];
    const std::u16string value = ValueFrom(data + 1, 8);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 9), size - 9);

    std::string error;
    const std::optional<seal::IniFile> file = seal::DecodeIni(bytes, error);
    if (!file) {
        fuzz::Require(!error.empty(), "a refused file says why");
        return 0;
    }
    const std::optional<std::string> encoded = seal::EncodeIni(*file);
    fuzz::Require(encoded && *encoded == bytes, "a decoded file encodes to the same bytes");

    // The text in a heap block of exactly its units, so that a read past its end is caught.
    const std::vector<char16_t> exact(file->text.begin(), file->text.end());
    const std::u16string_view text(exact.data(), exact.size());
    const std::optional<seal::ProfileValue> before = seal::GetProfileValue(text, section, key);
    if (before) {
        fuzz::Require(before->text.size() <= seal::kProfileValueMax, "a value fits the reader's buffer");
        fuzz::Require(!before->truncated || before->text.size() == seal::kProfileValueMax,
                      "only a value that fills the buffer was cut");
    }

    std::u16string sealed = file->text;
    seal::SetProfileValue(sealed, section, key, value);
    const std::optional<seal::ProfileValue> after = seal::GetProfileValue(sealed, section, key);
    fuzz::Require(after && after->text == value && !after->truncated, "a written value reads back as written");

    const std::u16string once = sealed;
    seal::SetProfileValue(sealed, section, key, value);
    fuzz::Require(sealed == once, "writing the same value again changes nothing");
    return 0;
}
