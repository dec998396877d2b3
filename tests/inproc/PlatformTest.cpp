// The seam hands the program the platform's own calls unless a test has put its own in: each
// entry must be the system function its name says, not a neighbour with the same signature
// (the user's language for the system's, say), which no test double would notice.
#include <doctest/doctest.h>
#include "platform/Platform.h"

#include <windows.h>

#include <string>

namespace {
// Addresses as plain pointers, which the checks can compare and print.
const void* Export(const wchar_t* module, const char* name) {
    HMODULE handle = GetModuleHandleW(module);
    return handle ? reinterpret_cast<const void*>(GetProcAddress(handle, name)) : nullptr;
}

// The function a pointer in the program reaches. The linker points an imported function's
// address at a stub in the program, "jmp [import slot]", and the slot holds the function's
// address in its library.
template <typename Fn>
const void* Address(Fn fn) {
    const auto* code = reinterpret_cast<const unsigned char*>(fn);
    if (code[0] != 0xFF || code[1] != 0x25) return code;
    // The tests are 32-bit: the instruction holds the slot's address itself.
    return **reinterpret_cast<const void* const* const*>(code + 2);
}
}  // namespace

TEST_CASE("platform: each call of the seam is, by default, the system function of its name") {
    const PlatformCalls& calls = Platform();
    struct Row {
        const char* name;
        const void* entry;
        const wchar_t* module;
    };
    const Row rows[] = {
        {"Shell_NotifyIconW", Address(calls.ShellNotifyIcon), L"shell32.dll"},
        {"ShellExecuteW", Address(calls.ShellExecute), L"shell32.dll"},
        {"MessageBoxW", Address(calls.MessageBox), L"user32.dll"},
        {"OutputDebugStringW", Address(calls.OutputDebugString), L"kernel32.dll"},
        {"GetSystemDefaultLangID", Address(calls.GetSystemDefaultLangID), L"kernel32.dll"},
        {"SystemParametersInfoW", Address(calls.SystemParametersInfo), L"user32.dll"},
    };
    for (const Row& row : rows) {
        INFO(std::string(row.name));
        const void* system = Export(row.module, row.name);
        REQUIRE_MESSAGE(system, "the system exports the function");
        CHECK_MESSAGE(row.entry == system, "the seam's entry is the system's own function");
    }
    // The neighbour a slip would pick is a different function, so the check above can tell.
    CHECK(Export(L"kernel32.dll", "GetUserDefaultLangID") != Export(L"kernel32.dll", "GetSystemDefaultLangID"));
}
