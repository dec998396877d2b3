/*
 * Turns a configuration file's bytes into UTF-16 text and back, and reads or edits single values
 * in that text much as the Windows profile functions do. Decoding accepts UTF-16 LE with its
 * byte-order mark or ANSI, read as Windows-1252, and refuses encodings the profile reader would
 * misread. Both GetProfileValue and SetProfileValue split the text into Line records of offsets
 * into it. They take the first section and first key whose names match without regard to ASCII
 * case. Then they read or splice only that span, so the rest of the text stays byte for byte as it
 * was. Lines are split afresh on each call, so no offsets outlive an edit.
 */
#include "tools/seal/IniText.h"

#include <cstdint>
#include <vector>

namespace seal {
namespace {

// Windows-1252 for the bytes 0x80 to 0x9F. The five bytes the code page leaves undefined map to
// the control character of the same number, as Windows maps them, so every byte round-trips.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The profile reader also drops Ctrl-Z, a leftover end-of-file mark of old editors.
bool IsBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1A; }

// Each of '\r' and '\n' counts as a break on its own; SplitLines joins "\r\n" into one.
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Only ASCII letters fold: the profile reader of Wine folds no others, that of Windows folds more,
// and ASCII names are the ones both read alike.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 0x20) : c; }

// Lengths are compared first. "softinfo" matches "SoftInfo", but names differing in a non-ASCII
// letter's case do not.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    return true;
}

// All offsets index the whole text, not the line. `name` views that text, so the text must outlive
// the vector of lines.
struct Line {
    enum class Kind { Blank, Section, Entry };
    Kind kind = Kind::Blank;
    size_t begin = 0, end = 0;  // the content, without the line break
    size_t next = 0;            // where the next line starts
    std::u16string_view name;   // the section name or the key, trimmed
    // Right after the trimmed key; SetProfileValue inserts "=value" here for an entry that has
    // none.
    size_t nameEnd = 0;
    bool hasValue = false;                // an entry with '='
    size_t valueBegin = 0, valueEnd = 0;  // trimmed, quotes still on
};

// Trims [begin, end) of `text` in place.
void Trim(std::u16string_view text, size_t& begin, size_t& end) {
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
}

// Examples: "  [ Sound ] x" is a Section named "Sound"; "Vol = 5 " is an Entry named "Vol" with
// the value span "5"; "Vol" alone is an Entry without a value.
Line ParseLine(std::u16string_view text, size_t begin, size_t end) {
    Line line;
    line.begin = begin;
    line.end = end;
    size_t b = begin, e = end;
    Trim(text, b, e);
    // Empty and whitespace-only lines stay Blank.
    if (b == e) return line;

    if (text[b] == u'[') {
        // The name runs to the line's last ']'; anything after it is ignored.
        size_t close = text.substr(0, e).rfind(u']');
        // The backward search runs over all text before e. So a ']' from an earlier line is
        // possible, and the close > b test rejects it. "[]" passes and gives a section with an
        // empty name.
        if (close != std::u16string_view::npos && close > b) {
            size_t nb = b + 1, ne = close;
            Trim(text, nb, ne);
            line.kind = Line::Kind::Section;
            line.name = text.substr(nb, ne - nb);
            return line;
        }
    }

    // A '[' without a later ']' on its line is read as an entry.
    line.kind = Line::Kind::Entry;
    // The search starts at b and stops at e, so it stays on this line. The first '=' splits, so
    // "a=b=c" gives key "a" and value "b=c".
    size_t equals = text.substr(0, e).find(u'=', b);
    size_t kb = b, ke = equals == std::u16string_view::npos ? e : equals;
    Trim(text, kb, ke);
    line.name = text.substr(kb, ke - kb);
    line.nameEnd = ke;
    if (equals != std::u16string_view::npos) {
        // "k =" gives hasValue with an empty span.
        size_t vb = equals + 1, ve = e;
        Trim(text, vb, ve);
        line.hasValue = true;
        line.valueBegin = vb;
        line.valueEnd = ve;
    }
    return line;
}

// Lines end at "\r\n", "\r" or "\n", as the profile reader splits them.
std::vector<Line> SplitLines(std::u16string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    // Empty text gives no lines. A last line without a break gets next == end == text.size().
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && !IsBreak(text[end])) ++end;
        size_t next = end;
        if (next < text.size()) {
            // "\r\n" is one break, but "\n\r" is two, the second ending an empty line.
            const bool crlf = text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n';
            next += crlf ? 2 : 1;
        }
        Line line = ParseLine(text, pos, end);
        line.next = next;
        lines.push_back(line);
        pos = next;
    }
    return lines;
}

constexpr size_t kNone = size_t(-1);

// The index of the section's header line, or kNone.
size_t FindSection(const std::vector<Line>& lines, std::u16string_view section) {
    // Only the first matching header counts; a repeated section later in the text is never read or
    // written.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Kind::Section && SameName(lines[i].name, section)) return i;
    return kNone;
}

// The index of the line after the section's last line.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    // A section runs to the next header or to the end of the text.
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Kind::Section) ++i;
    return i;
}

size_t FindKey(const std::vector<Line>& lines, size_t header, std::u16string_view key) {
    for (size_t i = header + 1, end = SectionEnd(lines, header); i < end; ++i)
        if (lines[i].kind == Line::Kind::Entry && SameName(lines[i].name, key)) return i;
    return kNone;
}

// The first break in the text sets the style for every added line; text without one gets "\r\n".
std::u16string LineBreakOf(std::u16string_view text) {
    size_t at = text.find_first_of(u"\r\n");
    if (at == std::u16string_view::npos) return u"\r\n";
    if (text[at] == u'\n') return u"\n";
    return at + 1 < text.size() && text[at + 1] == u'\n' ? u"\r\n" : u"\r";
}

}  // namespace

std::optional<IniFile> DecodeIni(std::string_view bytes, std::string& error) {
    auto startsWith = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    IniFile file;
    // The byte-order marks are checked before the NUL test, since UTF-16 text holds NUL bytes. The
    // mark is dropped from the text, and each pair is little-endian: bytes 0x41 0x00 give 'A'.
    if (startsWith("\xFF\xFE")) {
        if (bytes.size() % 2 != 0) {
            error = "UTF-16 text with an odd number of bytes";
            return std::nullopt;
        }
        file.encoding = IniEncoding::Utf16Le;
        for (size_t i = 2; i < bytes.size(); i += 2)
            file.text += char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
        return file;
    }
    if (startsWith("\xEF\xBB\xBF")) {
        error =
            "UTF-8 byte-order mark, which the profile functions of Windows read as ANSI text; "
            "save the file as ANSI or as UTF-16 LE with its byte-order mark";
        return std::nullopt;
    }
    if (startsWith("\xFE\xFF")) {
        error = "big-endian UTF-16; save the file as UTF-16 LE with its byte-order mark";
        return std::nullopt;
    }
    if (bytes.find('\0') != std::string_view::npos) {
        error = "NUL bytes in ANSI text (UTF-16 without its byte-order mark?)";
        return std::nullopt;
    }
    file.encoding = IniEncoding::Ansi;
    // Each byte becomes one unit: bytes 0x80 to 0x9F through the table, all others as the code
    // point of the same number.
    for (char byte : bytes) {
        uint8_t b = uint8_t(byte);
        file.text += b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b);
    }
    return file;
}

// The exact inverse of DecodeIni for text it produced. It returns nullopt only for ANSI text
// holding a unit outside Windows-1252, such as U+4E2D.
std::optional<std::string> EncodeIni(const IniFile& file) {
    std::string bytes;
    if (file.encoding == IniEncoding::Utf16Le) {
        bytes = "\xFF\xFE";
        for (char16_t unit : file.text) {
            bytes += char(unit & 0xFF);
            bytes += char(unit >> 8);
        }
        return bytes;
    }
    for (char16_t unit : file.text) {
        // Below 0x80 and from 0xA0 to 0xFF, the unit is its own byte.
        if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
            bytes += char(unit);
            continue;
        }
        size_t i = 0;
        while (i < 32 && kCp1252High[i] != unit) ++i;
        if (i == 32) return std::nullopt;
        bytes += char(0x80 + i);
    }
    return bytes;
}

// Returns nullopt when the section, the key or its '=' is missing. A present "k=" gives an empty
// value.
std::optional<ProfileValue> GetProfileValue(std::u16string_view text, std::u16string_view section,
                                            std::u16string_view key) {
    const std::vector<Line> lines = SplitLines(text);
    size_t header = FindSection(lines, section);
    if (header == kNone) return std::nullopt;
    size_t at = FindKey(lines, header, key);
    if (at == kNone || !lines[at].hasValue) return std::nullopt;

    std::u16string_view value = text.substr(lines[at].valueBegin, lines[at].valueEnd - lines[at].valueBegin);
    // One pair of matching quotes is stripped: 'abc' gives abc. "abc' keeps both quotes, and a
    // lone " stays as it is.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    ProfileValue result;
    // The text is cut to kProfileValueMax units; `truncated` tells the caller the stored value was
    // longer.
    result.truncated = value.size() > kProfileValueMax;
    result.text = value.substr(0, kProfileValueMax);
    return result;
}

// Three cases. A missing section is appended with the entry. An existing key has its value
// replaced in place. Otherwise the entry is inserted after the section's last non-blank line. Key
// and value are written verbatim, without quoting.
void SetProfileValue(std::u16string& text, std::u16string_view section, std::u16string_view key,
                     std::u16string_view value) {
    const std::vector<Line> lines = SplitLines(text);
    const std::u16string lineBreak = LineBreakOf(text);
    std::u16string entry = std::u16string(key) + u'=' + std::u16string(value);

    size_t header = FindSection(lines, section);
    if (header == kNone) {
        // Adds a break first when the text does not already end in one, so the header starts a
        // line of its own.
        if (!text.empty() && !IsBreak(text.back())) text += lineBreak;
        text += u'[' + std::u16string(section) + u']' + lineBreak + entry + lineBreak;
        return;
    }
    size_t at = FindKey(lines, header, key);
    if (at != kNone) {
        const Line& line = lines[at];
        // Only the old value's span is replaced, including any quotes around it. The key's
        // spelling and the blanks around '=' stay.
        if (line.hasValue)
            text.replace(line.valueBegin, line.valueEnd - line.valueBegin, value);
        else
            text.insert(line.nameEnd, u'=' + std::u16string(value));
        return;
    }
    // Starts at the header, so an empty section gets the entry right below it. Blank lines at the
    // section's end stay after the new entry.
    size_t last = header;
    for (size_t i = header + 1, end = SectionEnd(lines, header); i < end; ++i)
        if (lines[i].kind != Line::Kind::Blank) last = i;
    // Example: a text ending "[S]\r\nA=1" with no final break becomes "[S]\r\nA=1\r\nB=2", still
    // without one.
    if (lines[last].next == lines[last].end)  // the file's last line, without a break
        text.insert(lines[last].end, lineBreak + entry);
    else
        text.insert(lines[last].next, entry + lineBreak);
}

}  // namespace seal
