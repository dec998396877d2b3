#include "app/DeviceLibraryLoader.h"
#include "config/ProgramPath.h"
#include "device/DeviceLibraryContract.h"
#include "diag/DebugTrace.h"
#include "framework/Handles.h"
#include "platform/Platform.h"

namespace {
// The library's four operations, as the panel will look them up.
struct Operation {
    LPCSTR entry;
    const wchar_t* name;
};
const Operation kOperations[] = {
    {TELVARION_INSTALL_NAME, L"InstallTelvarion"},
    {TELVARION_UNINSTALL_NAME, L"UninstallTelvarion"},
    {MAKEINTRESOURCEA(TELVARION_GETVOLUMES_ORDINAL), L"ordinal 5"},
    {MAKEINTRESOURCEA(TELVARION_SETVOLUMES_ORDINAL), L"ordinal 6"},
};
}  // namespace

const wchar_t* MissingDeviceOperation(HMODULE library) {
    for (const Operation& operation : kOperations)
        if (!GetProcAddress(library, operation.entry)) return operation.name;
    return nullptr;
}

HMODULE LoadDeviceLibrary() {
    wchar_t path[kTextUnits];
    if (!ProgramFile(path, nullptr, L"Telvarion.dll")) return nullptr;
    Platform().OutputDebugString(path);
    UniqueModule library(LoadLibraryW(path));
    if (!library) return nullptr;
    // A library without all four operations is not one the program can work with: it is
    // refused like a missing one, before anything could be called through a missing entry.
    if (const wchar_t* missing = MissingDeviceOperation(library.Get())) {
        TraceLog(L"Telvarion.dll lacks %s", missing);
        return nullptr;
    }
    return library.Detach();
}
