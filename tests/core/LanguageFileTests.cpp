#include <doctest/doctest.h>

#include <cstdint>
#include <string>

#include "core/LanguageFile.h"
#include "tests/core/TestText.h"

TEST_CASE("StaysInLanguageFolder takes names in the language folder or below it, and no other") {
    struct {
        const char16_t* name;
        bool stays;
    } const cases[] = {
        {u"English.ini", true},
        {u"sub\\French.ini", true},
        {u"sub/deeper/French.ini", true},
        {u".\\English.ini", true},  // one dot is the folder itself
        {u"x..ini", true},          // dots inside a name lead nowhere
        {u"..x.ini", true},
        {u". x\\English.ini", true},  // a part with another unit is a name
        {u"sub\\", true},             // an empty last part is the folder
        {u"", false},
        {u"\\English.ini", false},  // from the root of the drive
        {u"/English.ini", false},
        {u"C:English.ini", false},       // a drive
        {u"English.ini:stream", false},  // a stream
        {u"..\\English.ini", false},
        {u"../English.ini", false},
        {u"sub\\..\\English.ini", false},  // even when it comes back in
        {u"sub\\..", false},
        {u"..", false},
        // The platform drops trailing dots and blanks: these are ".." too.
        {u"...\\English.ini", false},
        {u". .\\English.ini", false},
        {u".. \\English.ini", false},
        {u"sub\\ ..\\English.ini", false},
    };
    for (const auto& c : cases) {
        CHECK_MESSAGE(StaysInLanguageFolder(c.name) == c.stays, "expected ",
                      c.stays ? "taken: " : "refused: ", std::u16string(c.name));
        const std::wstring wide(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        CHECK_MESSAGE(StaysInLanguageFolder(wide.c_str()) == c.stays,
                      "the platform's wide string reads the same: ", std::u16string(c.name));
    }
}

TEST_CASE("StaysInLanguageFolder refuses a null name") {
    CHECK(!StaysInLanguageFolder(static_cast<const char16_t*>(nullptr)));
    CHECK(!StaysInLanguageFolder(static_cast<const wchar_t*>(nullptr)));
}

TEST_CASE("DefaultLanguageFile keys on the primary language, with Taiwan's Chinese apart") {
    struct {
        uint16_t language;
        const wchar_t* file;
    } const cases[] = {
        {0x0409, L"English.ini"},  {0x0809, L"English.ini"},                                // any English
        {0x040C, L"French.ini"},   {0x0C0C, L"French.ini"},                                 // any French
        {0x040D, L"Hevrew.ini"},   {0x042A, L"Vietnamese.ini"}, {0x0404, L"ChineseT.ini"},  // Taiwan
        {0x0804, L"ChineseS.ini"}, {0x0C04, L"ChineseS.ini"},                               // China, Hong Kong
        {0x0407, L"English.ini"},  // German has no file of its own
        {0x0000, L"English.ini"},  {0xFFFF, L"English.ini"},
    };
    for (const auto& c : cases) {
        CHECK_MESSAGE(std::wstring(DefaultLanguageFile(c.language)) == c.file, "language ", c.language);
    }
}
