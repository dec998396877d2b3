/*
 * Measures what a process could leak and compares two such measurements. TakeFootprint fills a
 * Footprint from separate probes: brushes created until creation fails, to gauge free GDI room; an
 * event created and closed at once, to read the next kernel handle slot; the process handle count;
 * a walk over the calling thread's windows; and the process memory counters. The GDI and handle
 * probes create and free objects of their own, and the GDI probe is the slow one that callers can
 * skip. The Flat functions compare a before and an after footprint using the slack constants, and
 * Describe turns both into one line.
 */
#include "tests/inproc/Footprint.h"

#include <psapi.h>

#include <cstdlib>
#include <vector>

namespace {

// The result is the number of brushes created before CreateSolidBrush returned null or the cap was
// reached. Each GDI object the process keeps lowers it by one, provided the table fills before the
// cap.
size_t FreeGdiObjects() {
    // Beyond the size of any GDI table the platform has: stop there.
    constexpr size_t kCap = 70000;
    std::vector<HBRUSH> brushes;
    brushes.reserve(kCap);
    while (brushes.size() < kCap) {
        HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
        if (!brush) break;
        brushes.push_back(brush);
    }
    // Every brush is deleted before returning, so the probe itself leaves the GDI table as it
    // found it.
    for (HBRUSH brush : brushes) DeleteObject(brush);
    return brushes.size();
}

// The new event takes the free slot that the header describes, and closing it frees that slot
// again. If CreateEventW fails, the value read is 0.
uintptr_t NextHandleValue() {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const uintptr_t value = reinterpret_cast<uintptr_t>(event);
    CloseHandle(event);
    return value;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<size_t*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM count) {
    ++*reinterpret_cast<size_t*>(count);
    // EnumChildWindows visits descendants at every depth, so CountChild only counts and does not
    // recurse. A frame with a button inside a group box counts as 3.
    EnumChildWindows(hwnd, &CountChild, count);
    return TRUE;
}

// Wine leaves PrivateUsage at 0, but fills the page-file usage with the committed bytes.
SIZE_T CommittedBytes() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    // The result is not checked: if the call fails, the zeroed counters make the committed size 0.
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.PagefileUsage;
}

}  // namespace

Footprint TakeFootprint(bool countGdi) {
    Footprint f;
    // With countGdi false, both footprints hold 0 here, and GdiFlat passes because 0 + 64 >= 0.
    if (countGdi) f.freeGdiObjects = FreeGdiObjects();
    f.nextHandle = NextHandleValue();
    GetProcessHandleCount(GetCurrentProcess(), &f.handleCount);
    EnumThreadWindows(GetCurrentThreadId(), &CountTopLevel, reinterpret_cast<LPARAM>(&f.threadWindows));
    f.committed = CommittedBytes();
    return f;
}

std::string Describe(const Footprint& before, const Footprint& after) {
    // Both values are cast to long long so that shrinking shows as a negative number instead of
    // wrapping in unsigned SIZE_T. For example, 5000 before and 3000 after prints "-2000".
    auto signedDiff = [](auto a, auto b) {
        return std::to_string(static_cast<long long>(b) - static_cast<long long>(a));
    };
    return "free GDI slots " + std::to_string(before.freeGdiObjects) + " -> " + std::to_string(after.freeGdiObjects) +
           ", next kernel handle " + std::to_string(before.nextHandle) + " -> " + std::to_string(after.nextHandle) +
           ", kernel handles " + std::to_string(before.handleCount) + " -> " + std::to_string(after.handleCount) +
           ", thread windows " + std::to_string(before.threadWindows) + " -> " + std::to_string(after.threadWindows) +
           ", committed " + signedDiff(before.committed, after.committed) + " bytes";
}

bool GdiFlat(const Footprint& before, const Footprint& after) {
    // Free room only shrinks when objects are kept. With 10000 slots free before, an after value
    // of 9936 passes and 9935 fails.
    return after.freeGdiObjects + kObjectSlack >= before.freeGdiObjects;
}

bool KernelHandlesFlat(const Footprint& before, const Footprint& after) {
    // Handle values step by four: slack handles, not slack bytes.
    const bool slotFlat = after.nextHandle <= before.nextHandle + kObjectSlack * 4;
    // Where the platform does not count handles, both sides are 0 and 0 <= 64 holds, so only the
    // slot test can fail.
    const bool countFlat = after.handleCount <= before.handleCount + kObjectSlack;
    return slotFlat && countFlat;
}

bool MemoryFlat(const Footprint& before, const Footprint& after) {
    // The comparison is strict, so growth of exactly 1048576 bytes fails. Shrinking always passes,
    // because the test only bounds the upper side.
    return after.committed < before.committed + kCommittedGrowthLimit;
}

bool SoakRequested() {
    const char* value = std::getenv("TELVARION_SOAK");
    // Only the exact text "1" turns the soaks on; "true", "01" or an unset variable leave them
    // off.
    return value && std::string(value) == "1";
}
