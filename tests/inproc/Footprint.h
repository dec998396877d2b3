// What a long run of the program must leave as it found it: room in the GDI table, kernel
// handles, the windows of the thread and committed memory. Wine answers GetGuiResources with
// 0, so the GDI objects are counted by filling the process's table to its end and emptying it
// again. USER objects (menus, icons, windows) live in the server's table, which other
// processes share, so the soaks follow those one by one instead.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct Footprint {
    size_t freeGdiObjects = 0;  // how many more GDI objects the process could create
    uintptr_t nextHandle = 0;   // the slot the next kernel handle takes (the lowest free one)
    DWORD handleCount = 0;      // GetProcessHandleCount; 0 where the platform does not count
    size_t threadWindows = 0;   // windows of this thread, children included
    SIZE_T committed = 0;       // committed memory of the process, in bytes
};

// Counts free GDI slots (slow: tens of thousands of objects) unless `countGdi` is false.
Footprint TakeFootprint(bool countGdi = true);

// The differences that matter, as one line for a failure message.
std::string Describe(const Footprint& before, const Footprint& after);

// A few objects may come and go with the platform's own caches; a leak of one per step of a
// soak of thousands shows far beyond this.
constexpr size_t kObjectSlack = 64;
constexpr SIZE_T kCommittedGrowthLimit = 1024 * 1024;

// Whether each measure stayed flat between the two footprints.
bool GdiFlat(const Footprint& before, const Footprint& after);
bool KernelHandlesFlat(const Footprint& before, const Footprint& after);
bool MemoryFlat(const Footprint& before, const Footprint& after);

// Whether the long soaks were asked for (TELVARION_SOAK=1).
bool SoakRequested();
