// Owners for handles: each releases its handle exactly once, when replaced or destroyed. A
// handle that is only referred to (a shared system icon, say) is never put in one.
#pragma once
#include <windows.h>

// `Traits` names the handle type, the value that means "none" and the call that releases it.
template <class Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : m_handle(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.Detach()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Traits::None(); }
    // Takes ownership of `handle`, releasing the one held before (unless it is the same).
    void Reset(Handle handle = Traits::None()) {
        if (m_handle != Traits::None() && m_handle != handle) Traits::Release(m_handle);
        m_handle = handle;
    }
    Handle Detach() {
        Handle handle = m_handle;
        m_handle = Traits::None();
        return handle;
    }

private:
    Handle m_handle = Traits::None();
};

// Traits for the common case: null means none, and one call releases.
template <class H, class R, R(WINAPI* ReleaseFn)(H)>
struct NullTraits {
    using Handle = H;
    static constexpr Handle None() { return nullptr; }
    static void Release(Handle handle) { ReleaseFn(handle); }
};

// Find handles (and file handles) say "none" with INVALID_HANDLE_VALUE rather than null.
template <BOOL(WINAPI* ReleaseFn)(HANDLE)>
struct InvalidTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Release(Handle handle) { ReleaseFn(handle); }
};

inline BOOL WINAPI DeleteBrush(HBRUSH brush) { return DeleteObject(brush); }
inline BOOL WINAPI DeleteBitmap(HBITMAP bitmap) { return DeleteObject(bitmap); }
inline BOOL WINAPI DeleteRegion(HRGN region) { return DeleteObject(region); }
inline BOOL WINAPI UnmapView(void* view) { return UnmapViewOfFile(view); }

// GDI and USER
using UniqueBrush = UniqueHandle<NullTraits<HBRUSH, BOOL, DeleteBrush>>;
using UniqueBitmap = UniqueHandle<NullTraits<HBITMAP, BOOL, DeleteBitmap>>;
using UniqueRegion = UniqueHandle<NullTraits<HRGN, BOOL, DeleteRegion>>;
using UniqueIcon = UniqueHandle<NullTraits<HICON, BOOL, DestroyIcon>>;
using UniqueMenu = UniqueHandle<NullTraits<HMENU, BOOL, DestroyMenu>>;
using UniqueMemoryDC = UniqueHandle<NullTraits<HDC, BOOL, DeleteDC>>;
using UniqueHook = UniqueHandle<NullTraits<HHOOK, BOOL, UnhookWindowsHookEx>>;
// Kernel and system
using UniqueKernelHandle = UniqueHandle<NullTraits<HANDLE, BOOL, CloseHandle>>;  // mutexes, mappings
using UniqueFileHandle = UniqueHandle<InvalidTraits<CloseHandle>>;
using UniqueFindHandle = UniqueHandle<InvalidTraits<FindClose>>;
using UniqueRegKey = UniqueHandle<NullTraits<HKEY, LONG, RegCloseKey>>;
using UniqueMappedView = UniqueHandle<NullTraits<void*, BOOL, UnmapView>>;
using UniqueModule = UniqueHandle<NullTraits<HMODULE, BOOL, FreeLibrary>>;

// Selects an object into a device context for one scope and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~SelectedObject() {
        if (m_previous) SelectObject(m_dc, m_previous);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};
