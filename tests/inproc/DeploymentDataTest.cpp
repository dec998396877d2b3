// The deployed data as the platform reads it: the status icon the tray is given when no size
// is asked, and every language file through the platform's own INI reader.
#include <doctest/doctest.h>
#include "tests/support/Text.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring Dist() {
    // An unset variable yields an empty string, and every test REQUIREs a nonempty one, so it
    // fails instead of reading paths relative to "\\".
    const wchar_t* dist = _wgetenv(L"TELVARION_DIST");
    return dist ? dist : L"";
}

// The entries of a double-zero-terminated list, as the INI functions return key names.
std::vector<std::wstring> Keys(const wchar_t* section, const std::wstring& file) {
    std::vector<wchar_t> buffer(32768);
    // With a null key name, GetPrivateProfileStringW fills the buffer with every key name of the
    // section, each zero-terminated. It returns the number of units copied, not counting the final
    // terminator.
    const DWORD got =
        GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    std::vector<std::wstring> keys;
    // The walk stops at the reported count or at an empty entry, whichever comes first.
    for (const wchar_t* p = buffer.data(); p < buffer.data() + got && *p; p += wcslen(p) + 1) keys.emplace_back(p);
    return keys;
}

}  // namespace

TEST_CASE("deployed icons: a status icon loaded without a size comes at its first image's 32 pixels") {
    REQUIRE_FALSE(Dist().empty());
    const wchar_t* const files[] = {L"SKYPEOK_NODEVICE.ico", L"SKYPEOK_IDLE.ico", L"SKYPEOK_OFFHOOK.ico",
                                    L"NOSKYPE_NODEVICE.ico", L"NOSKYPE_IDLE.ico", L"NOSKYPE_OFFHOOK.ico"};
    for (const wchar_t* file : files) {
        INFO(Narrow(file));
        const std::wstring path = Dist() + L"\\Resource\\" + file;
        // the load the tray icon makes: no size, from the file, nothing else
        HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
        REQUIRE(icon != nullptr);
        ICONINFO info = {};
        // GetIconInfo creates copies of the colour and mask bitmaps, which are deleted below.
        REQUIRE(GetIconInfo(icon, &info));
        BITMAP colour = {};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        CHECK_MESSAGE(colour.bmWidth == 32, "the tray gets the file's first image, which is 32 pixels wide");
        CHECK(colour.bmHeight == 32);
        CHECK_MESSAGE(colour.bmBitsPixel == 32, "the image keeps its alpha channel");
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST_CASE("deployed languages: the platform reads every key of English.ini from every listed file") {
    REQUIRE_FALSE(Dist().empty());
    const std::wstring folder = Dist() + L"\\Language\\";
    const std::wstring english = folder + L"English.ini";
    const wchar_t* const sections[] = {L"WindowText", L"MenuText", L"Tooltip"};
    int languages = 0;
    // LangType.ini lists the language files under keys "0", "1", ... in [Files]. The first missing
    // key ends the list, and at most 99 keys are read.
    for (int key = 0; key < 99; ++key) {
        wchar_t file[256] = L"";
        GetPrivateProfileStringW(L"Files", std::to_wstring(key).c_str(), L"", file, 256,
                                 (folder + L"LangType.ini").c_str());
        if (!file[0]) break;
        ++languages;
        INFO(Narrow(file));
        const std::wstring path = folder + file;
        for (const wchar_t* section : sections) {
            const std::vector<std::wstring> keys = Keys(section, english);
            CHECK_MESSAGE(keys.size() >= 3, "English.ini has the section");
            // A missing key in a language file shows up here as a smaller count, and an extra key
            // as a larger one.
            CHECK_MESSAGE(Keys(section, path).size() == keys.size(), "the file has as many keys as English.ini");
            for (const std::wstring& name : keys) {
                INFO(Narrow(section) << " " << Narrow(name));
                wchar_t value[260] = L"";
                // The default is a sentinel that no real value contains, so a missing key is told
                // apart from a key whose value is empty.
                GetPrivateProfileStringW(section, name.c_str(), L"\x1 missing", value, 260, path.c_str());
                CHECK_MESSAGE(std::wstring(value) != L"\x1 missing", "the key is found");
                CHECK_MESSAGE(value[0] != 0, "the value is not empty");
            }
        }
    }
    // The list must hold exactly 17 language files.
    CHECK(languages == 17);
}
