// The real program under Wine: starts, shows its panel, and ends on request with nothing left.
#include <doctest/doctest.h>
#include "tests/process/Deployment.h"

#include <cstdint>
#include <cstdlib>
#include <string>

TEST_CASE("the program starts from its deployment tree, shows its panel and ends on WM_QUIT") {
    Deployment tree;
    REQUIRE(tree.Ok());
    auto child = tree.Start();
    REQUIRE(child);
    HWND panel = FindPanel(child->ProcessId(), 20000);
    REQUIRE_MESSAGE(panel, child->Transcript());

    PostMessageW(panel, WM_QUIT, 0, 0);
    CHECK_MESSAGE(child->WaitForExit(20000), child->Transcript());
    // Exit code 0 shows the program ended on its own, since Kill terminates with code 1.
    CHECK(child->ExitCode() == 0);
}

TEST_CASE("the deployable tree holds a 32-bit Windows program and device library") {
    // The variable has to name the folder holding the deployable files, or the test stops at once.
    const wchar_t* dist = _wgetenv(L"TELVARION_DIST");
    REQUIRE(dist);
    struct Case {
        const wchar_t* file;
        // A subsystem of 0 means the subsystem field is not checked; the library entry uses it.
        WORD subsystem;
    };
    for (const Case& c : {Case{L"\\Telvarion.exe", IMAGE_SUBSYSTEM_WINDOWS_GUI}, Case{L"\\Telvarion.dll", 0}}) {
        const std::string bytes = ReadFileBytes(std::wstring(dist) + c.file);
        REQUIRE(bytes.size() > 0x200);
        CHECK(bytes.compare(0, 2, "MZ") == 0);
        // The DOS header's field at offset 0x3C holds the file offset of the "PE\0\0" signature.
        const uint32_t pe = *reinterpret_cast<const uint32_t*>(bytes.data() + 0x3C);
        // The bound covers the 4-byte signature, the 20-byte file header and the optional header
        // through its 2-byte Subsystem at offset 68: 94 bytes, inside 0x60.
        REQUIRE(pe + 0x60 < bytes.size());
        CHECK(bytes.compare(pe, 4, std::string("PE\0\0", 4)) == 0);
        const auto* header = reinterpret_cast<const IMAGE_FILE_HEADER*>(bytes.data() + pe + 4);
        CHECK(header->Machine == IMAGE_FILE_MACHINE_I386);
        // The optional header begins directly after the file header.
        const auto* optional = reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(header + 1);
        CHECK(optional->Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC);
        if (c.subsystem) CHECK(optional->Subsystem == c.subsystem);
    }
}
