#include "app/DeviceLibraryLoader.h"
#include "config/ProgramPath.h"
#include "device/DeviceLibraryContract.h"
#include "diag/DebugTrace.h"
#include "framework/Handles.h"
#include "platform/Platform.h"

const wchar_t* MissingDeviceOperation(HMODULE library) {
    // The contract's operations, as the panel will look them up.
    struct Operation {
        LPCSTR entry;
        const wchar_t* description;
    };
#define TELVARION_LOADER_OPERATION(name, ordinal, binding, result, parameters) \
    {name##Operation::Entry(), name##Operation::kDescription},
    const Operation operations[] = {TELVARION_DEVICE_OPERATIONS(TELVARION_LOADER_OPERATION)};
#undef TELVARION_LOADER_OPERATION
    for (const Operation& operation : operations)
        if (!GetProcAddress(library, operation.entry)) return operation.description;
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
