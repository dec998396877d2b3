/*
 * Seals an installation folder or checks its seal. The picture's checksum and the checksum of a
 * fixed list of text values go into Resource/Custom.ini. The values come from the application
 * section, named by Company in [Company], or SoftInfo when that key is absent. RunSealCommand
 * parses the arguments, then LoadInstallation reads and validates every input and computes both
 * sums before anything is written. With --check the stored sums are compared. Otherwise Version
 * may first be set and the sums recomputed, and Seal writes them as lowercase hex. It does this
 * through a temporary file renamed over Custom.ini, and only when the text changed.
 */
#include "tools/seal/SealCommand.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "core/Checksum.h"
#include "core/HexNumber.h"
#include "core/IntegrityText.h"
#include "tools/seal/IniText.h"

namespace seal {
namespace {

namespace fs = std::filesystem;

// Printed to out for --help, and to err after each argument error.
constexpr const char* kUsage =
    "usage: telvarion-seal [--check | --version TEXT] INSTALL_DIR\n"
    "Writes checkout (the checksum of Resource/bk.bmp) and SerialNO (the checksum of the seven\n"
    "texts) into the application section of INSTALL_DIR/Resource/Custom.ini.\n"
    "  --check         change nothing; exit 0 when both stored checksums match, 1 when one differs\n"
    "  --version TEXT  first set Version in [SoftInfo] and in the application section to TEXT\n"
    "Exit status 2: bad arguments or input; Custom.ini is then left as it was.\n";

// A real Custom.ini is a few kilobytes; this only keeps a wrong file from filling memory.
constexpr size_t kIniSizeLimit = size_t{16} * 1024 * 1024;

// `loadedText` keeps the text as read, so Seal can tell whether its edits changed anything.
// `section` is the application section's name.
struct Installation {
    fs::path iniPath;
    IniFile ini;
    std::u16string loadedText;  // the text as the file holds it now
    std::u16string section;
    uint32_t fileChecksum = 0;
    uint32_t textChecksum = 0;
};

// A surrogate pair becomes one code point, and a lone surrogate becomes U+FFFD. Example: D83D DE00
// gives 0x1F600, written as the four bytes F0 9F 98 80.
std::string Utf8(std::u16string_view text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            bytes += char(c);
        } else if (c < 0x800) {
            bytes += char(0xC0 | c >> 6);
            bytes += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += char(0xE0 | c >> 12);
            bytes += char(0x80 | (c >> 6 & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        } else {
            bytes += char(0xF0 | c >> 18);
            bytes += char(0x80 | (c >> 12 & 0x3F));
            bytes += char(0x80 | (c >> 6 & 0x3F));
            bytes += char(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

// The path in UTF-8 (since C++20 u8string holds char8_t, so its units are copied over).
std::string Shown(const fs::path& path) {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// As the program traces it: "%x", lowercase, no prefix, no leading zeros.
std::string Hex(uint32_t value) {
    // Eight hex digits and the terminating NUL fit any 32-bit value.
    char text[9];
    std::snprintf(text, sizeof text, "%x", unsigned(value));
    return text;
}

// Each char becomes one unit, which is right only for ASCII input such as Hex's output.
std::u16string Widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool IsAscii(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// At most `limit` bytes from the start of a regular file; nullopt when it cannot be read.
std::optional<std::string> ReadFilePrefix(const fs::path& path, size_t limit) {
    std::error_code ec;
    // Missing paths and directories give nullopt rather than an empty read.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes;
    char chunk[16384];
    // Reading stops at the limit or at end of file. End of file ends the loop but is not an error;
    // only in.bad() reports one.
    while (bytes.size() < limit && in) {
        in.read(chunk, std::streamsize(std::min(sizeof chunk, limit - bytes.size())));
        bytes.append(chunk, size_t(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

// What the program's profile reader returns for a key of the installation copy, default empty.
std::u16string ReadAppValue(const Installation& install, std::u16string_view key) {
    std::optional<ProfileValue> value = GetProfileValue(install.ini.text, install.section, key);
    return value ? value->text : std::u16string();
}

std::optional<Installation> LoadInstallation(const fs::path& folder, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        err << "telvarion-seal: installation folder not found: " << Shown(folder) << '\n';
        return std::nullopt;
    }
    Installation install;
    const fs::path resource = folder / "Resource";
    install.iniPath = resource / "Custom.ini";
    const fs::path picturePath = resource / "bk.bmp";

    // Only the first kFileBufferSize bytes are read, so only they enter the picture's checksum.
    std::optional<std::string> picture = ReadFilePrefix(picturePath, checksum::kFileBufferSize);
    if (!picture) {
        err << "telvarion-seal: cannot read the panel picture " << Shown(picturePath) << '\n';
        return std::nullopt;
    }
    // One byte over the limit is asked for, so a file of exactly kIniSizeLimit passes and a larger
    // one is detected.
    std::optional<std::string> iniBytes = ReadFilePrefix(install.iniPath, kIniSizeLimit + 1);
    if (!iniBytes) {
        err << "telvarion-seal: cannot read " << Shown(install.iniPath) << '\n';
        return std::nullopt;
    }
    if (iniBytes->size() > kIniSizeLimit) {
        err << "telvarion-seal: " << Shown(install.iniPath) << " is too large for a configuration file\n";
        return std::nullopt;
    }
    std::string encodingError;
    std::optional<IniFile> ini = DecodeIni(*iniBytes, encodingError);
    if (!ini) {
        err << "telvarion-seal: " << Shown(install.iniPath) << ": " << encodingError << '\n';
        return std::nullopt;
    }
    install.ini = std::move(*ini);
    install.loadedText = install.ini.text;

    std::optional<ProfileValue> company = GetProfileValue(install.ini.text, u"Company", u"Company");
    // An absent Company falls back to SoftInfo, but a present empty one is refused, since it names
    // no section.
    install.section = company ? company->text : u"SoftInfo";
    if (install.section.empty()) {
        err << "telvarion-seal: " << Shown(install.iniPath)
            << ": Company in section [Company] is empty, which names no application section\n";
        return std::nullopt;
    }

    // `views` point into `values`, which must stay alive until the checksum is computed.
    std::u16string values[checksum::kTextValueCount];
    std::u16string_view views[checksum::kTextValueCount];
    bool asciiOnly = IsAscii(install.section);
    for (size_t i = 0; i < checksum::kTextValueCount; ++i) {
        const char16_t* key = checksum::kTextKeys[i];
        std::optional<ProfileValue> value = GetProfileValue(install.ini.text, install.section, key);
        // Only a warning: the value is still cut to kProfileValueMax units, and the cut text is
        // what gets summed.
        if (value && value->truncated)
            err << "telvarion-seal: warning: " << Utf8(key) << " is longer than " << kProfileValueMax
                << " units; the program reads and checks only its first " << kProfileValueMax << '\n';
        // The program holds each value as a C string, which ends at a NUL unit.
        values[i] = value ? value->text.substr(0, value->text.find(u'\0')) : std::u16string();
        views[i] = values[i];
        // The section name counts too, since it also comes from the decoded text.
        asciiOnly = asciiOnly && IsAscii(values[i]);
    }
    // A warning, not an error: the sums are still computed from the Windows-1252 reading.
    if (install.ini.encoding == IniEncoding::Ansi && !asciiOnly)
        err << "telvarion-seal: warning: " << Shown(install.iniPath)
            << " is ANSI text with non-ASCII characters in the checked texts; they were read as Windows-1252 "
               "and the program reads them the same way only on systems with that code page. Save the file "
               "as UTF-16 LE to make the checksum independent of the code page.\n";

    install.fileChecksum =
        checksum::ComputeFileChecksum(reinterpret_cast<const unsigned char*>(picture->data()), picture->size());
    install.textChecksum = checksum::ComputeTextValuesChecksum(views);
    return install;
}

// Both stored sums are checked and each mismatch is reported before returning kExitMismatch. A
// missing key reads as empty text and goes to ParseHex32 like any other.
int Check(const Installation& install, std::ostream& out, std::ostream& err) {
    struct {
        const char16_t* key;
        uint32_t computed;
    } const sums[] = {{checksum::kFileChecksumKey, install.fileChecksum},
                      {checksum::kTextChecksumKey, install.textChecksum}};
    int result = kExitOk;
    for (const auto& sum : sums) {
        uint32_t expected = ParseHex32(ReadAppValue(install, sum.key).c_str());
        if (expected == sum.computed) continue;
        err << Utf8(sum.key) << " differs: expected " << Hex(expected) << ", computed " << Hex(sum.computed) << '\n';
        result = kExitMismatch;
    }
    if (result == kExitOk)
        out << Utf8(checksum::kFileChecksumKey) << " and " << Utf8(checksum::kTextChecksumKey) << " match in "
            << Shown(install.iniPath) << '\n';
    return result;
}

// Both branches replace an existing `to`; on Windows the move is also written through to disk
// before returning.
bool MoveOver(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
#endif
}

// Replaces the file's content through a complete copy beside it, so that a reader (or a crash)
// never meets a half-written Custom.ini.
bool ReplaceContent(const fs::path& target, const std::string& bytes, std::ostream& err) {
    // Renaming over a read-only file would succeed on Linux; the file's own write permission
    // is what the deployer set, so it is what counts.
    if (!std::fstream(target, std::ios::in | std::ios::out | std::ios::binary)) {
        err << "telvarion-seal: " << Shown(target) << " is not writable\n";
        return false;
    }
    // The temporary file lies beside the target, so the rename stays within one directory.
    fs::path temporary = target;
    temporary += ".seal-tmp";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    std::error_code ec;
    // Checked after close, so a failure while flushing the data is caught as well.
    if (!out) {
        err << "telvarion-seal: cannot write " << Shown(temporary) << '\n';
        fs::remove(temporary, ec);
        return false;
    }
    // The copy gets the original's permission bits; if the status cannot be read, it keeps the
    // defaults it was created with.
    const fs::file_status original = fs::status(target, ec);
    if (!ec) fs::permissions(temporary, original.permissions(), ec);
    if (!MoveOver(temporary, target)) {
        err << "telvarion-seal: cannot replace " << Shown(target) << " with " << Shown(temporary) << '\n';
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// A release's version, as the program's profile reader will return it unchanged.
bool IsUsableVersion(std::u16string_view text) {
    // Example: "1.4.2" passes, while "1.4 beta" fails on its blank. Control characters and
    // anything outside ASCII also fail.
    if (text.empty() || text.size() > kProfileValueMax) return false;
    for (char16_t c : text)
        if (c <= u' ' || c == u'"' || c == u'\'' || c == u'[' || c == u']' || c == u';' || c == u'=' || c >= 0x7F)
            return false;
    return true;
}

// Writes the release's version where the about box and the refresh of the per-user copy read it
// ([SoftInfo]) and where the integrity check counts it (the application section), and sums the
// texts afresh.
void SetVersion(Installation& install, std::u16string_view version) {
    // The [SoftInfo] value is written even when the application section is also SoftInfo; both
    // calls then set the same entry.
    SetProfileValue(install.ini.text, u"SoftInfo", u"Version", version);
    SetProfileValue(install.ini.text, install.section, u"Version", version);
    std::u16string values[checksum::kTextValueCount];
    std::u16string_view views[checksum::kTextValueCount];
    for (size_t i = 0; i < checksum::kTextValueCount; ++i) {
        // Reading back through ReadAppValue sums what the profile reader returns after the edit,
        // with quotes stripped and values cut to length.
        values[i] = ReadAppValue(install, checksum::kTextKeys[i]);
        // find returns npos when there is no NUL, and min then keeps the whole value.
        values[i].resize(std::min(values[i].size(), values[i].find(u'\0')));
        views[i] = values[i];
    }
    install.textChecksum = checksum::ComputeTextValuesChecksum(views);
}

int Seal(const Installation& install, std::ostream& out, std::ostream& err) {
    // Works on a copy: `install.ini` keeps the loaded text for the comparison below.
    IniFile sealed = install.ini;
    SetProfileValue(sealed.text, install.section, checksum::kFileChecksumKey, Widen(Hex(install.fileChecksum)));
    SetProfileValue(sealed.text, install.section, checksum::kTextChecksumKey, Widen(Hex(install.textChecksum)));
    const std::string summary = Utf8(checksum::kFileChecksumKey) + "=" + Hex(install.fileChecksum) + " " +
                                Utf8(checksum::kTextChecksumKey) + "=" + Hex(install.textChecksum) + " in section [" +
                                Utf8(install.section) + "] of " + Shown(install.iniPath);
    // Nothing is written when the stored sums already read back as computed, so the file and its
    // time stamp stay untouched.
    if (sealed.text == install.loadedText) {
        out << "already sealed: " << summary << '\n';
        return kExitOk;
    }
    std::optional<std::string> bytes = EncodeIni(sealed);
    // When EncodeIni fails, the file on disk is left as it was.
    if (!bytes) {
        err << "telvarion-seal: the sealed text cannot be written back as ANSI\n";
        return kExitFailure;
    }
    if (!ReplaceContent(install.iniPath, *bytes, err)) return kExitFailure;
    out << "sealed: " << summary << '\n';
    return kExitOk;
}

}  // namespace

// Options may stand before or after the folder. Arguments are compared in the platform's native
// path form.
int RunSealCommand(const std::vector<fs::path>& args, std::ostream& out, std::ostream& err) {
    bool checkOnly = false;
    std::optional<std::u16string> version;
    std::optional<fs::path> folder;
    for (size_t i = 0; i < args.size(); ++i) {
        const fs::path& arg = args[i];
        const auto& text = arg.native();
        if (text == fs::path("--check").native()) {
            checkOnly = true;
        } else if (text == fs::path("--version").native()) {
            // --version takes the next argument as its text, even one starting with '-'.
            if (i + 1 == args.size()) {
                err << "telvarion-seal: --version needs a text\n" << kUsage;
                return kExitFailure;
            }
            version = args[++i].u16string();
            if (!IsUsableVersion(*version)) {
                err << "telvarion-seal: the version " << Shown(args[i])
                    << " must be printable ASCII without blanks, quotes, brackets, ';' or '='\n";
                return kExitFailure;
            }
        } else if (text == fs::path("--help").native() || text == fs::path("-h").native()) {
            out << kUsage;
            return kExitOk;
        } else if (text.size() > 1 && text[0] == '-') {
            err << "telvarion-seal: unknown option " << Shown(arg) << '\n' << kUsage;
            return kExitFailure;
        } else if (folder) {
            err << "telvarion-seal: one installation folder only\n" << kUsage;
            return kExitFailure;
        } else {
            folder = arg;
        }
    }
    // --check and --version together are refused, since a check changes nothing.
    if (!folder || (checkOnly && version)) {
        err << kUsage;
        return kExitFailure;
    }
    std::optional<Installation> install = LoadInstallation(*folder, err);
    if (!install) return kExitFailure;
    // Only Check runs with --check, so Custom.ini is never opened for writing in that mode.
    if (checkOnly) return Check(*install, out, err);
    if (version) SetVersion(*install, *version);
    return Seal(*install, out, err);
}

}  // namespace seal
