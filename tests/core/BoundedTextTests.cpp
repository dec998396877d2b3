#include <doctest/doctest.h>

#include <cstddef>
#include <string>

#include "core/BoundedText.h"

namespace {

// A buffer of `units` units with guard units of '#' after it, so that a write past the buffer
// shows.
struct Guarded {
    static constexpr size_t kGuard = 4;
    // The buffer starts with `initial` and nulls after it, as far as it fits.
    Guarded(size_t size, const std::wstring& initial) : units(size), storage(size + kGuard, L'#') {
        for (size_t i = 0; i < size; ++i) storage[i] = i < initial.size() ? initial[i] : L'\0';
    }
    wchar_t* data() { return storage.data(); }
    std::wstring Text() const { return std::wstring(storage.c_str()); }
    bool GuardIntact() const { return storage.compare(units, kGuard, std::wstring(kGuard, L'#')) == 0; }

    size_t units;
    std::wstring storage;
};

}  // namespace

TEST_CASE("CopyText copies what fits, terminates, and says whether all of it fitted") {
    struct {
        size_t units;
        const wchar_t* text;
        bool fits;
        const wchar_t* result;
    } const cases[] = {
        {8, L"abc", true, L"abc"}, {4, L"abc", true, L"abc"},  // exactly: three units and the terminator
        {3, L"abc", false, L"ab"},                             // one short: cut and terminated
        {1, L"abc", false, L""},                               // room for the terminator alone
        {4, L"", true, L""},       {4, nullptr, true, L""},    // no text is an empty one
    };
    for (const auto& c : cases) {
        Guarded buffer(c.units, L"zzzzzzzz");
        CHECK_MESSAGE(CopyText(buffer.data(), c.units, c.text) == c.fits, "fits, in ", c.units, " units");
        CHECK_MESSAGE(buffer.Text() == c.result, "the copy in ", c.units, " units");
        CHECK_MESSAGE(buffer.GuardIntact(), "nothing past ", c.units, " units");
    }
}

TEST_CASE("AppendText adds after the text already there") {
    struct {
        size_t units;
        const wchar_t* before;
        const wchar_t* text;
        bool fits;
        const wchar_t* result;
    } const cases[] = {
        {16, L"C:\\dir", L"\\file", true, L"C:\\dir\\file"},
        {7, L"abc", L"def", true, L"abcdef"},
        {6, L"abc", L"def", false, L"abcde"},
        {4, L"abc", L"d", false, L"abc"},  // already full
        {6, L"abc", nullptr, true, L"abc"},
    };
    for (const auto& c : cases) {
        Guarded buffer(c.units, c.before);
        CHECK_MESSAGE(AppendText(buffer.data(), c.units, c.text) == c.fits, "fits, in ", c.units, " units");
        CHECK_MESSAGE(buffer.Text() == c.result, "the text in ", c.units, " units");
        CHECK_MESSAGE(buffer.GuardIntact(), "nothing past ", c.units, " units");
    }
}

TEST_CASE("AppendText to a buffer with no terminator ends it at its last unit") {
    Guarded buffer(4, L"abcd");  // all four units taken, no terminator
    CHECK(!AppendText(buffer.data(), 4, L"x"));
    CHECK(buffer.Text() == L"abc");
    CHECK(buffer.GuardIntact());
}

TEST_CASE("CopyText and AppendText refuse a missing buffer or one of no units") {
    wchar_t one[1] = {L'#'};
    CHECK(!CopyText(nullptr, 4, L"a"));
    CHECK(!AppendText(nullptr, 4, L"a"));
    CHECK(!CopyText(one, 0, L"a"));
    CHECK(!AppendText(one, 0, L"a"));
    CHECK(one[0] == L'#');
}

TEST_CASE("CopyText and AppendText take the size of an array") {
    wchar_t path[6];
    CHECK(CopyText(path, L"ab"));
    CHECK(AppendText(path, L"cde"));
    CHECK(std::wstring(path) == L"abcde");
    CHECK(!AppendText(path, L"f"));
    CHECK(std::wstring(path) == L"abcde");
}
