/*
 * Tests the seal tool's profile-text functions against what GetPrivateProfileStringW does with the
 * same text. GetProfileValue finds a key in a section of UTF-16 text, and DecodeIni and EncodeIni
 * turn file bytes into that text and back while keeping the encoding. SetProfileValue rewrites one
 * key in place. The local Read helper reduces a found value to an optional string, where nullopt
 * means not found. The setting cases read each result back through GetProfileValue, so the writer
 * and the reader are held to find the same line.
 */
#include <doctest/doctest.h>

#include <optional>
#include <string>

#include "tests/core/TestText.h"
#include "tools/seal/IniText.h"

using seal::GetProfileValue;

namespace {

// Drops the truncated flag; the length test calls GetProfileValue directly where that flag
// matters.
std::optional<std::u16string> Read(std::u16string_view text, std::u16string_view section, std::u16string_view key) {
    std::optional<seal::ProfileValue> value = GetProfileValue(text, section, key);
    return value ? std::optional<std::u16string>(value->text) : std::nullopt;
}

}  // namespace

// The expected values are what GetPrivateProfileStringW returns for the same file.
TEST_CASE("values are found the way the profile reader finds them") {
    // Each line tests one rule that the cases below pin down. Section and key names match without
    // regard to case or outer blanks, and text after a section's closing bracket is ignored. A
    // section name runs to the line's last ']', so "[a]b]" names "a]b" and "[Three" names nothing.
    // Only a pair of like quotes is removed, and a line with no '=' still hides later lines of its
    // name. The first of two keys that differ only in case wins, and a section named a second time
    // is never searched.
    const std::u16string file =
        u"top=outside any section\r\n"
        u" [ Sec One ] trailing text\r\n"
        u"  Key A  =   value a  \r\n"
        u"q1=\"quoted\"\r\n"
        u"q2=\"unbalanced\r\n"
        u"q3='single'\r\n"
        u"q4=\"mixed'\r\n"
        u"q5=\"\r\n"
        u"q6=\"\"\r\n"
        u"q7= \" spaced \" \r\n"
        u"tabs\t=\tv\t\u001a\r\n"
        u"a=b=c\r\n"
        u"noeq\r\n"
        u"noeq=shadowed by the line before\r\n"
        u"dup=first\r\n"
        u"DUP=second\r\n"
        u"[sec one]\r\n"
        u"later=in a repeated section\r\n"
        u"[a]b]\r\n"
        u"k=ab\r\n"
        u";c=no comment\r\n"
        u"[Three\r\n";
    struct {
        const char16_t* section;
        const char16_t* key;
        std::optional<std::u16string> expected;
    } const cases[] = {
        {u"Sec One", u"key a", u"value a"}, {u"SEC ONE", u"Q1", u"quoted"},       {u"Sec One", u"q2", u"\"unbalanced"},
        {u"Sec One", u"q3", u"single"},     {u"Sec One", u"q4", u"\"mixed'"},     {u"Sec One", u"q5", u"\""},
        {u"Sec One", u"q6", u""},           {u"Sec One", u"q7", u" spaced "},     {u"Sec One", u"tabs", u"v"},
        {u"Sec One", u"a", u"b=c"},         {u"Sec One", u"noeq", std::nullopt},  {u"Sec One", u"dup", u"first"},
        {u"Sec One", u"top", std::nullopt}, {u"Sec One", u"later", std::nullopt}, {u"a]b", u"k", u"ab"},
        {u"a]b", u";c", u"no comment"},     {u"a]b", u"[Three", std::nullopt},    {u"Three", u"k", std::nullopt},
        {u"Missing", u"k", std::nullopt},
    };
    for (const auto& c : cases) {
        INFO("[", std::u16string(c.section), "] ", std::u16string(c.key));
        CHECK(Read(file, c.section, c.key) == c.expected);
    }
}

// The first text lacks a final line break and the third has an empty line; neither changes what is
// found.
TEST_CASE("lines end at CR LF, CR or LF alike") {
    for (const char16_t* file : {u"[A]\r\nk=v\r\n[B]\r\nk=w", u"[A]\rk=v\r[B]\rk=w\r", u"[A]\nk=v\n\n[B]\nk=w\n"}) {
        INFO(std::u16string(file));
        CHECK(Read(file, u"A", u"k") == u"v");
        CHECK(Read(file, u"B", u"k") == u"w");
    }
}

// The exact value is as long as the limit and is kept whole and unflagged. Both 300-unit values
// become 259 'l' units and are flagged. For the quoted one, counting before the quotes were
// stripped would have kept a leading quote and only 258 letters.
TEST_CASE("a value yields at most 259 units, counted after its quotes are gone") {
    const std::u16string exact(259, u'e'), longer(300, u'l');
    const std::u16string file =
        u"[S]\r\nexact=" + exact + u"\r\nlonger=" + longer + u"\r\nquoted=\"" + longer + u"\"\r\n";
    struct {
        const char16_t* key;
        bool truncated;
        char16_t fill;
    } const cases[] = {{u"exact", false, u'e'}, {u"longer", true, u'l'}, {u"quoted", true, u'l'}};
    for (const auto& c : cases) {
        INFO(std::u16string(c.key));
        std::optional<seal::ProfileValue> value = GetProfileValue(file, u"S", c.key);
        REQUIRE(value);
        CHECK(value->truncated == c.truncated);
        CHECK(value->text == std::u16string(259, c.fill));
    }
}

TEST_CASE("ANSI files read as Windows-1252") {
    std::string error;
    // The bytes around the range 0x80 to 0x9F that Windows-1252 maps apart from Latin-1.
    std::optional<seal::IniFile> ini = seal::DecodeIni("[S]\r\nk=\x7F\x80\x81\x9F\xA0\xE9", error);
    REQUIRE(ini);
    CHECK(ini->encoding == seal::IniEncoding::Ansi);
    CHECK(Read(ini->text, u"S", u"k") == u"\u007f\u20ac\u0081\u0178\u00a0\u00e9");
}

TEST_CASE("ANSI files write back byte for byte, and a text Windows-1252 cannot hold is refused") {
    std::string everyByte;
    // Every byte value except zero, so decoding and then encoding must give back the same bytes
    // across the whole range.
    for (int b = 1; b < 256; ++b) everyByte += char(b);
    std::string error;
    std::optional<seal::IniFile> ini = seal::DecodeIni(everyByte, error);
    REQUIRE(ini);
    CHECK(seal::EncodeIni(*ini) == everyByte);

    // Around each range that Windows-1252 holds: the C1 controls it maps elsewhere, and past Latin-1.
    for (char16_t outside : {u'\u0080', u'\u009f', u'\u0100', u'\u4e2d'}) {
        CAPTURE(int(outside));
        // A copy per character, so each one is tried alone. U+0080 and U+009F are not held,
        // because the decode above maps 0x80 and 0x9F elsewhere, even though U+0081 round-trips.
        // U+0100 is the first unit past Latin-1.
        seal::IniFile with = *ini;
        with.text += outside;
        CHECK_FALSE_MESSAGE(seal::EncodeIni(with), "a character outside Windows-1252 cannot be written as ANSI");
    }
}

// The round trip must give back the same bytes, byte-order mark included.
TEST_CASE("UTF-16 LE files with their byte-order mark read and write back unchanged") {
    const std::u16string text = u"[S]\r\nk=\u4e2d\u00e9\r\n";
    const std::string bytes = testing::Utf16LeFile(text);
    std::string error;
    std::optional<seal::IniFile> ini = seal::DecodeIni(bytes, error);
    REQUIRE(ini);
    CHECK(ini->encoding == seal::IniEncoding::Utf16Le);
    CHECK(ini->text == text);
    CHECK(Read(ini->text, u"s", u"K") == u"\u4e2d\u00e9");
    CHECK(seal::EncodeIni(*ini) == bytes);
}

TEST_CASE("encodings that Windows systems do not all read alike are refused") {
    const std::string cases[] = {
        "\xEF\xBB\xBF[S]\r\nk=v\r\n",         // UTF-8 with its mark
        std::string("\xFE\xFF\0[\0S\0]", 8),  // big-endian UTF-16
        std::string("[\0S\0]\0", 6),          // UTF-16 without its mark
        std::string("\xFF\xFE[\0S\0]", 7),    // an odd byte count
    };
    // Each case must fail with a message, since the check below requires a non-empty error.
    for (const std::string& bytes : cases) {
        std::string error;
        CHECK_FALSE(seal::DecodeIni(bytes, error));
        CHECK_FALSE(error.empty());
    }
}

TEST_CASE("setting a value touches only what the reader will find") {
    struct {
        const char16_t* before;
        const char16_t* after;
    } const cases[] = {
        // The first key of the name keeps its spelling and its blanks; only the value changes.
        {u"[S]\r\na=1\r\nCheckOut = \"0x12\"  \r\nz=2\r\ncheckout=9\r\n",
         u"[S]\r\na=1\r\nCheckOut = 1a2b  \r\nz=2\r\ncheckout=9\r\n"},
        {u"[S]\r\ncheckout=\r\n", u"[S]\r\ncheckout=1a2b\r\n"},
        {u"[S]\r\n checkout \r\n", u"[S]\r\n checkout=1a2b \r\n"},
        // A new key follows the section's last line, before the blank lines that part sections.
        {u"[T]\r\nx=1\r\n[S]\r\na=1\r\n\r\n[T2]\r\n", u"[T]\r\nx=1\r\n[S]\r\na=1\r\ncheckout=1a2b\r\n\r\n[T2]\r\n"},
        {u"[S]", u"[S]\r\ncheckout=1a2b"},
        {u"[S]\ra=1\r", u"[S]\ra=1\rcheckout=1a2b\r"},
        // A repeated section is never read, so its key does not count.
        {u"[S]\r\na=1\r\n[s]\r\ncheckout=5\r\n", u"[S]\r\na=1\r\ncheckout=1a2b\r\n[s]\r\ncheckout=5\r\n"},
        // A missing section goes at the end, in the file's own line breaks.
        {u"[T]\nx=1", u"[T]\nx=1\n[S]\ncheckout=1a2b\n"},
        {u"", u"[S]\r\ncheckout=1a2b\r\n"},
    };
    // From the pairs above: a found key keeps its spelling, the blanks around it and anything
    // after the value. A key with no '=' gets one after its name. A new key goes after the
    // section's last non-blank line. A missing section is appended in the file's line-break style,
    // and an empty file gets CR LF.
    for (const auto& c : cases) {
        std::u16string text = c.before;
        INFO(std::u16string(c.before));
        seal::SetProfileValue(text, u"S", u"checkout", u"1a2b");
        CHECK(text == c.after);
        CHECK(Read(text, u"S", u"checkout") == u"1a2b");
    }
}
