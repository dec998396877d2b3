#include "app/DeviceLibraryLoader.h"
#include "config/ProgramPath.h"
#include "platform/Platform.h"

HMODULE LoadDeviceLibrary() {
    wchar_t path[kTextUnits];
    if (!ProgramFile(path, nullptr, L"Telvarion.dll")) return nullptr;
    Platform().OutputDebugString(path);
    return LoadLibraryW(path);
}
