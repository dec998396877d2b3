// The check of the language file names that LangType.ini gives: any name, either width of unit.
#include <string>

#include "core/LanguageFile.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {
bool Stays(const std::u16string& name) { return StaysInLanguageFolder(fuzz::Exact<char16_t>(name).data()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string name = fuzz::Units(data, size);
    name.resize(std::char_traits<char16_t>::length(name.c_str()));  // the profile reader stops at a null
    const bool stays = Stays(name);

    fuzz::Require(StaysInLanguageFolder(fuzz::Exact<wchar_t>(name).data()) == stays,
                  "both unit widths give the same answer");
    if (stays) {
        fuzz::Require(!name.empty(), "an empty name is refused");
        fuzz::Require(name.find(u':') == std::u16string::npos, "a name with a drive or a stream is refused");
        fuzz::Require(name[0] != u'\\' && name[0] != u'/', "a name from the root is refused");
    }
    // Whatever the name, a step up anywhere in it makes it leave the folder.
    fuzz::Require(!Stays(u"..\\" + name), "a name that starts by going up is refused");
    fuzz::Require(!Stays(name + u"\\..\\x.ini"), "a name that goes up after it is refused");
    fuzz::Require(!Stays(u"a/. .\\" + name), "dots and blanks that mean a step up are refused");
    // Below a sub-folder a name is taken exactly when it is taken on its own.
    if (!name.empty() && name[0] != u'\\' && name[0] != u'/')
        fuzz::Require(Stays(u"sub\\" + name) == stays, "a sub-folder changes nothing");
    return 0;
}
