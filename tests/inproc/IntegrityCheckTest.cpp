// The start-up integrity check over small installations laid beside the test executable. The
// expected checksums are computed here from the fixture's own bytes and texts with the core
// checksum functions, so a fault in how the check reads or joins its input shows up.
#include <doctest/doctest.h>
#include "config/Configuration.h"
#include "app/IntegrityCheck.h"
#include "core/Checksum.h"
#include "diag/DebugTrace.h"
#include "tests/inproc/ProgramTree.h"
#include "tests/inproc/SeamRecorder.h"
#include "tests/support/SysLog.h"
#include "tests/support/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {
// The text of the single error box expected from a failed check; it is compared with the text the
// seam recorded.
const wchar_t kFileError[] = L"File error, please reinstall!";
const size_t kKeyCount = 7;
// This order is shared by Lay, which writes the keys, TextSum, which joins the values, and
// TextTraceLines. The check must join the values in the same order for a sealed serial to match.
const char* const kKeys[kKeyCount] = {"Version", "Help", "Update", "Copyright", "SWText", "Software", "AboutText"};

using Texts = std::vector<std::string>;  // the seven values, in joining order

// Small values of uneven lengths, so that value boundaries fall at different remainders
// modulo 4. Joined they are 53 units long.
Texts SampleTexts() { return {"3.0.1", "help.htm", "update.htm", "(c) 2026", "Panel", "Telvarion", "About it"}; }

// Lowercase hexadecimal without leading zeros or a 0x prefix, the form the expected keys are
// written in. For example, 0x00ab12 gives "ab12".
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", unsigned(value));
    return text;
}

// Only the first 307200 bytes of the picture are read.
uint32_t PictureSum(const std::string& bytes) {
    // A file shorter than the limit is summed whole. Any trailing bytes past the last complete
    // 4-byte word are left to the checksum function, and the picture cases below expect them not
    // to count.
    const size_t read = std::min<size_t>(bytes.size(), 307200);
    return checksum::ComputeFileChecksum(reinterpret_cast<const unsigned char*>(bytes.data()), read);
}

uint32_t TextSum(const Texts& texts) {
    std::u16string joined;
    // Each char is widened unit by unit to char16_t, with nothing between values. As a result,
    // moving characters across a value boundary leaves the joined text, and so the sum, unchanged.
    for (const std::string& value : texts) joined.append(value.begin(), value.end());
    return checksum::ComputeTextChecksum(joined.data(), joined.size());
}

// Changes the unit at `position` of the joined text, inside whichever value holds it.
Texts ChangeJoinedUnit(Texts texts, size_t position) {
    // Subtracts each value's length until the position falls inside a value. For example, position
    // 7 skips "3.0.1" (5 units) and lands on index 2 of "help.htm".
    for (std::string& value : texts) {
        if (position < value.size()) {
            // Switching between 'Z' and 'Y' makes sure the unit really changes, even where it
            // already was 'Z'.
            value[position] = value[position] == 'Z' ? 'Y' : 'Z';
            return texts;
        }
        position -= value.size();
    }
    FAIL("position beyond the joined text");
    return texts;
}

std::string Picture(size_t size) {
    std::string bytes(size, '\0');
    // Neighbouring bytes differ by 7, so the pattern does not repeat within short pictures, and a
    // byte changed anywhere differs from the sealed one.
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 3);
    return bytes;
}

std::string ChangeByte(std::string bytes, size_t at) {
    // XOR with a nonzero constant always changes the byte.
    bytes[at] = char(bytes[at] ^ 0x5A);
    return bytes;
}

using Key = std::optional<std::string>;  // a checksum key's value; nullopt leaves the key out

// Writes Resource\Custom.ini and Resource\bk.bmp beside the test executable and prepares the
// configuration as start-up does.
void Lay(const ProgramTree& tree, const std::string& picture, const Texts& texts, const Key& checkout,
         const Key& serial) {
    // The value keys and both checksum keys are appended after the header, so they all fall in the
    // last section the header opens.
    std::string ini =
        "[SoftInfo]\r\nSoftware=Telvarion\r\nVersion=3.0.1\r\n"
        "[Company]\r\nCompany=Telvarion\r\n[Telvarion]\r\n";
    for (size_t i = 0; i < kKeyCount; ++i) ini += std::string(kKeys[i]) + "=" + texts[i] + "\r\n";
    // A nullopt key is left out of the file entirely, which the hexadecimal test uses to see how a
    // missing key compares.
    if (checkout) ini += "checkout=" + *checkout + "\r\n";
    if (serial) ini += "SerialNO=" + *serial + "\r\n";
    tree.WriteInstallIni(ini);
    REQUIRE(WriteBinaryFile(tree.Dir() + L"\\Resource\\bk.bmp", picture.data(), picture.size()));
    // Called only after both files are on disk, so the configuration is prepared from this
    // fixture's files.
    PrepareConfiguration();
}

// A picture and texts as sealed, then possibly changed on disk.
void LaySealed(const ProgramTree& tree, const std::string& sealedPicture, const Texts& sealedTexts,
               const std::string& picture, const Texts& texts) {
    // The expected keys come from the sealed picture and texts, while the given ones go on disk.
    // Passing the same pair twice gives an installation that must pass.
    Lay(tree, picture, texts, Hex(PictureSum(sealedPicture)), Hex(TextSum(sealedTexts)));
}

// Sets HKCU SysLog for the test's duration and builds a trace object that reads it.
class Trace {
public:
    // m_switch is declared before m_trace, so it is constructed first and the registry switch is
    // set before CDebugTrace reads it. Swapping the two fields would break this order.
    explicit Trace(DWORD on) : m_switch(on) {}

private:
    SysLogSwitch m_switch;  // set before the trace object reads it
    CDebugTrace m_trace;
};

struct Outcome {
    bool passed;
    std::vector<MessageBoxCall> boxes;
    std::vector<std::wstring> messages;  // the trace lines' messages, stamps and line feed removed
};

// Trace lines as one readable text, so that a failed comparison shows them.
std::string Shown(const std::vector<std::wstring>& lines) {
    std::string text;
    for (const std::wstring& line : lines) text += Narrow(line) + '\n';
    return text;
}

// "[QVK+1a2c:0f04]  123.456 message\n" gives "message".
std::wstring MessageOf(const std::wstring& line) {
    // After "] ", the code skips the run of blanks, then finds the blank that ends the stamp token
    // and keeps the rest. In the example above, find_first_not_of lands on '1' of "123.456", find
    // lands on the blank after it, and "message\n" loses its line feed.
    size_t at = line.find(L"] ");
    // A line without "] " is kept whole.
    if (at == std::wstring::npos) return line;
    at = line.find_first_not_of(L' ', at + 2);
    at = line.find(L' ', at);
    std::wstring message = line.substr(at + 1);
    if (!message.empty() && message.back() == L'\n') message.pop_back();
    return message;
}

// Runs the check with the trace switch as given; the build-stamp line of the trace object is left out.
Outcome RunCheck(DWORD traceOn = 1) {
    Trace trace(traceOn);
    SeamRecorder seam;
    Outcome out;
    out.passed = CheckResourceIntegrity();
    out.boxes = seam.boxes;
    // Only the message part of each recorded debug line is kept, so comparisons do not depend on
    // timestamps or thread ids.
    for (const std::wstring& line : seam.debug) out.messages.push_back(MessageOf(line));
    return out;
}

void CheckFailedWith(const Outcome& out, const std::wstring& lastTrace) {
    CHECK_FALSE(out.passed);
    // Exactly one box: a REQUIRE here stops the case before boxes[0] could be read from an empty
    // vector.
    REQUIRE(out.boxes.size() == 1);
    CHECK(out.boxes[0].text == kFileError);
    CHECK(out.boxes[0].type == UINT(MB_ICONERROR | MB_OK));
    REQUIRE_FALSE(out.messages.empty());
    // Only the last trace line is compared, which is where a failing check leaves the sum it
    // computed. Going through Shown makes a mismatch print as readable text.
    CHECK(Shown({out.messages.back()}) == Shown({lastTrace}));
}

void CheckPassed(const Outcome& out) {
    CHECK(out.passed);
    CHECK(out.boxes.empty());
}

// The trace lines of a check that reached the text test, in the order they must appear.
std::vector<std::wstring> TextTraceLines(uint32_t expected, const Texts& texts) {
    // The serial read from the ini comes first, then each key with its value as read, in kKeys
    // order. A failing text check adds one more SerialNO line carrying the computed sum.
    std::vector<std::wstring> lines = {L"iniSerialNO = [" + Widen(Hex(expected)) + L"]"};
    for (size_t i = 0; i < kKeyCount; ++i) lines.push_back(Widen(kKeys[i]) + L" = [" + Widen(texts[i]) + L"]");
    return lines;
}
}  // namespace

TEST_CASE("integrity: the picture counts its complete words within the first 307200 bytes") {
    struct Case {
        std::string name;
        size_t size;
        size_t changed;
        bool passes;
    };
    // size_t(-1) marks a case with no change, since no picture here is that large.
    const size_t kUnchanged = size_t(-1);
    // In 10 bytes, bytes 0-7 make two complete words and bytes 8 and 9 belong to none, so changing
    // them passes. In 307300 bytes, byte 307199 is the last one read, while bytes from 307200
    // onward are never read.
    const Case cases[] = {
        {"sealed as it is", 1000, kUnchanged, true},
        {"first byte", 1000, 0, false},
        {"last byte of an 8-byte file", 8, 7, false},
        {"byte 7 of 10", 10, 7, false},
        {"byte 8 of 10, outside any word", 10, 8, true},
        {"byte 9 of 10, outside any word", 10, 9, true},
        {"last counted byte of a large file", 307300, 307199, false},
        {"first byte past 307200", 307300, 307200, true},
        {"last byte of a large file", 307300, 307299, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        ProgramTree tree;
        const std::string sealed = Picture(c.size);
        const std::string onDisk = c.changed == kUnchanged ? sealed : ChangeByte(sealed, c.changed);
        LaySealed(tree, sealed, SampleTexts(), onDisk, SampleTexts());
        const Outcome out = RunCheck();
        if (c.passes)
            CheckPassed(out);
        else
            CheckFailedWith(out, L"CheckOut = " + Widen(Hex(PictureSum(onDisk))));
    }
}

TEST_CASE("integrity: a picture too short for a word checks as the initial value") {
    ProgramTree tree;
    // Two bytes make no complete word. The checkout key is therefore given as a fixed literal,
    // which, per the test's name, is what such a picture must check as.
    Lay(tree, "ab", SampleTexts(), "6e1b27c9", Hex(TextSum(SampleTexts())));
    CheckPassed(RunCheck());
}

TEST_CASE("integrity: a picture that cannot be opened fails with the message alone") {
    struct Case {
        std::string name;
        bool directory;
    };
    for (const Case& c : {Case{"missing", false}, Case{"a folder of that name", true}}) {
        CAPTURE(c.name);
        ProgramTree tree;
        Lay(tree, Picture(8), SampleTexts(), Hex(PictureSum(Picture(8))), Hex(TextSum(SampleTexts())));
        const std::wstring path = tree.Dir() + L"\\Resource\\bk.bmp";
        // The picture is removed after Lay, so the ini is intact and only the picture is
        // unreadable. A folder of the same name makes the path exist without opening as a file.
        REQUIRE(DeleteFileW(path.c_str()));
        if (c.directory) REQUIRE(CreateDirectoryW(path.c_str(), nullptr));
        const Outcome out = RunCheck();
        CHECK_FALSE(out.passed);
        REQUIRE(out.boxes.size() == 1);
        CHECK(out.boxes[0].text == kFileError);
        CHECK(out.boxes[0].type == UINT(MB_ICONERROR | MB_OK));
        // No trace lines at all: the check fails before it writes anything to the trace.
        CHECK(out.messages.empty());
    }
}

TEST_CASE("integrity: a picture that another program holds open for writing is still checked") {
    ProgramTree tree;
    const std::string picture = Picture(64);
    LaySealed(tree, picture, SampleTexts(), picture, SampleTexts());
    // This handle holds write access, so the check can open the file only if it also lets others
    // write. Otherwise the open fails and this case fails with it.
    HANDLE editor = CreateFileW((tree.Dir() + L"\\Resource\\bk.bmp").c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    REQUIRE(editor != INVALID_HANDLE_VALUE);
    const Outcome out = RunCheck();
    // The handle is closed before the assertions, so nothing holds the file open once the tree
    // goes away.
    CloseHandle(editor);
    CheckPassed(out);
}

TEST_CASE("integrity: the expected checksums read as hexadecimal with or without 0x, in either case") {
    // This 4-byte picture XORs the initial value away: its checksum is 0, so a missing key matches it.
    const std::string zeroSum("\xC9\x27\x1B\x6E", 4);
    REQUIRE(PictureSum(zeroSum) == 0u);
    const std::string picture = Picture(64);
    const std::string sum = Hex(PictureSum(picture));
    std::string upper = sum;
    // Each char is converted through unsigned char because toupper is undefined for negative
    // values other than EOF.
    for (char& ch : upper) ch = char(toupper(static_cast<unsigned char>(ch)));
    const std::string serial = Hex(TextSum(SampleTexts()));
    std::string serialUpper = serial;
    for (char& ch : serialUpper) ch = char(toupper(static_cast<unsigned char>(ch)));

    struct Case {
        std::string picture;
        Key checkout;
        Key serial;
        bool passes;
    };
    // A missing key is read as zero, so it matches the zero-sum picture and fails for the 64-byte
    // one. The explicit "0" behaves the same, while "1" does not match.
    const Case cases[] = {
        {picture, sum, serial, true},
        {picture, upper, serial, true},
        {picture, "0x" + sum, serial, true},
        {picture, "0X" + upper, serial, true},
        {picture, sum, "0X" + serialUpper, true},
        {zeroSum, std::nullopt, serial, true},
        {zeroSum, "0", serial, true},
        {zeroSum, "1", serial, false},
        {picture, std::nullopt, serial, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.checkout.value_or("(missing)"));
        // Every case sets a serial, so the dereference always has a value.
        CAPTURE(*c.serial);
        ProgramTree tree;
        Lay(tree, c.picture, SampleTexts(), c.checkout, c.serial);
        const Outcome out = RunCheck();
        CHECK(out.passed == c.passes);
        CHECK(out.boxes.size() == (c.passes ? 0u : 1u));
    }
}

TEST_CASE("integrity: the texts count units 4k and 4k+1 of the joined values, except the last three") {
    // The sample's joined text is 53 units: Version 0-4, Help 5-12, Update 13-22, Copyright
    // 23-30, SWText 31-35, Software 36-44, AboutText 45-52.
    struct Case {
        size_t position;
        bool passes;
    };
    // Positions 4k and 4k+1 are counted: 0, 1, 5 (4+1), 17 (16+1), 48 and 49 fail. Positions 2, 3
    // and 30 fall outside a counted pair and pass. Position 52 is 4×13 but lies among the last
    // three units (50-52), so it passes as well.
    const Case cases[] = {
        {0, false}, {1, false},  {2, true},   {3, true},  {5, false}, {17, false},
        {30, true}, {48, false}, {49, false}, {50, true}, {51, true}, {52, true},
    };
    const Texts sealed = SampleTexts();
    for (const Case& c : cases) {
        CAPTURE(c.position);
        ProgramTree tree;
        const Texts onDisk = ChangeJoinedUnit(sealed, c.position);
        // The picture is unchanged, so only the text test can fail here.
        LaySealed(tree, Picture(16), sealed, Picture(16), onDisk);
        const Outcome out = RunCheck();
        if (c.passes)
            CheckPassed(out);
        else
            CheckFailedWith(out, L"SerialNO = [" + Widen(Hex(TextSum(onDisk))) + L"]");
    }
}

TEST_CASE("integrity: moving characters from one value to the next leaves the check passing") {
    ProgramTree tree;
    Texts moved = SampleTexts();
    // "3.0.1" + "help.htm" and "3.0" + ".1help.htm" join to the same units, so the joined sum is
    // unchanged.
    moved[0] = "3.0";
    moved[1] = ".1help.htm";
    LaySealed(tree, Picture(16), SampleTexts(), Picture(16), moved);
    CheckPassed(RunCheck());
}

TEST_CASE("integrity: trace lines appear in order, after the picture passed, and only while the switch is on") {
    const Texts texts = SampleTexts();
    const uint32_t serial = TextSum(texts);
    const std::string picture = Picture(40);
    // Position 0 is a counted unit, so this change makes the text test fail.
    const Texts changed = ChangeJoinedUnit(texts, 0);
    std::vector<std::wstring> passLines = TextTraceLines(serial, texts);
    std::vector<std::wstring> textFailLines = TextTraceLines(serial, changed);
    textFailLines.push_back(L"SerialNO = [" + Widen(Hex(TextSum(changed))) + L"]");
    const std::string badPicture = ChangeByte(picture, 0);

    struct Case {
        std::string name;
        // The references point at the locals above, which outlive the array.
        const std::string& picture;
        const Texts& texts;
        bool passes;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"pass", picture, texts, true, passLines},
        {"text changed", picture, changed, false, textFailLines},
        {"picture changed", badPicture, texts, false, {L"CheckOut = " + Widen(Hex(PictureSum(badPicture)))}},
    };
    for (const Case& c : cases) {
        // Each case runs with the switch on and off; the outcome and boxes must be the same, and
        // only the trace differs.
        for (DWORD on : {1u, 0u}) {
            CAPTURE(c.name);
            CAPTURE(on);
            ProgramTree tree;
            // The keys always come from the unchanged picture and texts. For "picture changed",
            // the check stops at the picture, and its only trace line is the CheckOut one, with no
            // text lines after it.
            Lay(tree, c.picture, c.texts, Hex(PictureSum(picture)), Hex(serial));
            const Outcome out = RunCheck(on);
            CHECK(out.passed == c.passes);
            CHECK(out.boxes.size() == (c.passes ? 0u : 1u));
            if (on)
                CHECK(Shown(out.messages) == Shown(c.lines));
            else
                CHECK(out.messages.empty());
        }
    }
}

TEST_CASE("integrity: seven long values are checked whole, past any 1023-unit buffer") {
    // Seven values of 259 units, the most a value yields, join to 1813 units.
    Texts sealed;
    // Each value is one letter repeated 259 times, 'a' for the first through 'g' for the seventh.
    for (size_t i = 0; i < kKeyCount; ++i) sealed.push_back(std::string(259, char('a' + i)));
    struct Case {
        std::string name;
        size_t position;
        bool passes;
    };
    // Position 1200 is 4×300 and is counted; 1202 is 4×300+2 and is not. Position 1808 is 4×452
    // and lies before the last three units (1810-1812), so it is counted too.
    const Case cases[] = {
        {"sealed as it is", size_t(-1), true},
        {"counted unit past 1023", 1200, false},
        {"counted unit near the end", 1808, false},
        {"uncounted unit past 1023", 1202, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        ProgramTree tree;
        const Texts onDisk = c.position == size_t(-1) ? sealed : ChangeJoinedUnit(sealed, c.position);
        LaySealed(tree, Picture(16), sealed, Picture(16), onDisk);
        const Outcome out = RunCheck();
        if (c.passes) {
            CheckPassed(out);
            // Each value is traced whole.
            CHECK(Shown(out.messages) == Shown(TextTraceLines(TextSum(sealed), onDisk)));
        } else {
            CheckFailedWith(out, L"SerialNO = [" + Widen(Hex(TextSum(onDisk))) + L"]");
        }
    }
}

TEST_CASE("integrity: a value longer than 259 units is checked only as far as it is read") {
    Texts sealed = SampleTexts();
    sealed[2] = std::string(259, 'u');
    Texts onDisk = sealed;
    onDisk[2] += std::string(40, 'v');  // never read, so never counted
    ProgramTree tree;
    LaySealed(tree, Picture(16), sealed, Picture(16), onDisk);
    const Outcome out = RunCheck();
    CheckPassed(out);
    // The trace shows the value as read, cut to 259 units, which is the sealed value.
    CHECK(Shown(out.messages) == Shown(TextTraceLines(TextSum(sealed), sealed)));
}
