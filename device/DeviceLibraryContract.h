// The device library's contract, written here once: the four operations the program calls in
// Telvarion.dll, each with its exported name, its ordinal, how the program finds it and its
// signature. Everything else takes them from the table below:
//   - the program's loader check and CDeviceLibrary, through the types after the table;
//   - the simulator's export list and every stand-in library of the tests, written by the build
//     (cmake/DeviceLibrary.cmake);
//   - the release's check of the adapter maker's library (tools/release/package.sh) and the
//     install test (tests/install/run.sh).
// The build and the scripts read the rows as text (tools/contract/device_operations.py): keep
// one row to a line, in the form OPERATION(Name, ordinal, binding, result, (parameters)).
//
// binding: BY_NAME, found by its name (the ordinal only says where the library exports it);
// BY_ORDINAL, exported without a name and found by its ordinal alone.
//
// Every operation is __stdcall (WINAPI): the callee removes its arguments, and on 32-bit
// Windows calling one of them through a pointer of another convention corrupts the stack.
// The exported names carry no decoration ("InstallTelvarion", not "_InstallTelvarion@4").
#pragma once
#include <windows.h>

#define TELVARION_DEVICE_OPERATIONS(OPERATION)                                                       \
    /* Starts the library, which reports to `panel`; returns the library's own window, or null. */   \
    OPERATION(InstallTelvarion, 1, BY_NAME, HWND, (HWND panel))                                      \
    /* Stops the library; nothing is reported afterwards. */                                         \
    OPERATION(UninstallTelvarion, 2, BY_NAME, void, (void))                                          \
    /* Writes each current volume (0..100); a volume that is not available keeps the caller's -1. */ \
    OPERATION(GetVolumes, 5, BY_ORDINAL, void, (int* speaker, int* mic))                             \
    /* Applies each volume; -1 leaves that one as it is. */                                          \
    OPERATION(SetVolumes, 6, BY_ORDINAL, void, (int speaker, int mic))

// For each operation Name of the table: NameFn, the pointer type to call it through, and
// NameOperation, which says how to find it: Entry() is what GetProcAddress is given (the name,
// or the ordinal in the low word), kDescription how a message names it ("InstallTelvarion",
// "ordinal 5").
#define TELVARION_DEVICE_ENTRY_BY_NAME(name, ordinal)          #name
#define TELVARION_DEVICE_ENTRY_BY_ORDINAL(name, ordinal)       MAKEINTRESOURCEA(ordinal)
#define TELVARION_DEVICE_DESCRIPTION_BY_NAME(name, ordinal)    L"" #name
#define TELVARION_DEVICE_DESCRIPTION_BY_ORDINAL(name, ordinal) L"ordinal " #ordinal
#define TELVARION_DECLARE_DEVICE_OPERATION(name, ordinal, binding, result, parameters)                        \
    typedef result(WINAPI* name##Fn) parameters; /* NOLINT(bugprone-macro-parentheses): a parameter list */   \
    struct name##Operation {                                                                                  \
        using Fn = name##Fn;                                                                                  \
        static constexpr const wchar_t* kDescription = TELVARION_DEVICE_DESCRIPTION_##binding(name, ordinal); \
        static LPCSTR Entry() { return TELVARION_DEVICE_ENTRY_##binding(name, ordinal); }                     \
    };
TELVARION_DEVICE_OPERATIONS(TELVARION_DECLARE_DEVICE_OPERATION)
#undef TELVARION_DECLARE_DEVICE_OPERATION

// The operation in `module`, typed; null when the module does not export it.
template <class Operation>
typename Operation::Fn FindDeviceOperation(HMODULE module) {
    // GetProcAddress hands back a generic pointer; the table gives the real type.
    return reinterpret_cast<typename Operation::Fn>(
        reinterpret_cast<void*>(GetProcAddress(module, Operation::Entry())));
}
