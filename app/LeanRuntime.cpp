// Telvarion.exe only: the C++ runtime's allocation and error paths, as this program needs
// them. The program throws no exceptions and is built without them, so a failed allocation or
// an impossible container size can only end the process. Doing that here, rather than through
// the library's own versions, keeps the exception machinery, the library's exception classes
// and its demangling terminate handler out of the executable.
#include <cstdlib>
#include <new>

// The replaceable global allocation functions.
void* operator new(std::size_t size) {
    if (void* block = std::malloc(size ? size : 1)) return block;
    std::abort();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

// What the library's inline container code calls on an impossible request.
namespace std {
[[noreturn]] void __throw_bad_alloc() { abort(); }
[[noreturn]] void __throw_bad_array_new_length() { abort(); }
[[noreturn]] void __throw_length_error(const char*) { abort(); }
[[noreturn]] void __throw_logic_error(const char*) { abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { abort(); }
}  // namespace std
