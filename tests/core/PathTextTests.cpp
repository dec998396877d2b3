/*
 * Checks that CutToDirectory, working in place, ends a path at its last separator of either kind,
 * or empties it when there is none.
 */
#include <doctest/doctest.h>

#include <string>

#include "core/PathText.h"

TEST_CASE("CutToDirectory leaves the folder part of a path") {
    struct {
        const wchar_t* path;
        const wchar_t* dir;
    } const cases[] = {
        {L"C:\\Tools\\Phone\\phone.exe", L"C:\\Tools\\Phone"},
        {L"C:\\phone.exe", L"C:"},
        {L"C:/Tools/phone.exe", L"C:/Tools"},  // either separator
        {L"C:\\Tools/Phone\\phone.exe", L"C:\\Tools/Phone"},
        {L"C:\\Tools\\", L"C:\\Tools"},  // the last separator, even with nothing after it
        {L"\\phone.exe", L""},
        {L"phone.exe", L""},  // no folder at all
        {L"", L""},
    };
    for (const auto& c : cases) {
        std::wstring path(c.path);
        // The cut writes a null into the buffer, so the result is read up to that null.
        CutToDirectory(path.data());
        CHECK_MESSAGE(std::wstring(path.c_str()) == c.dir, "the folder of case ", &c - cases);
    }
}
