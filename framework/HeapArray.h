// A growable array and an owned text on the C heap, for the program's few lists of unknown
// length (the language manager's windows and menus, the picture read for the integrity check).
// The program is built without exceptions, and the standard containers would still reach the
// C++ library's throwing paths (length and allocation errors) and with them its exception
// machinery. Here a failed allocation ends the process, as it did before, and nothing else can
// fail. Elements are moved, never copied; `begin`, `end` and `size` keep their usual spelling so
// that a range-for works.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <utility>

template <class T>
class HeapArray {
public:
    HeapArray() = default;
    ~HeapArray() {
        Clear();
        std::free(m_items);
    }
    HeapArray(const HeapArray&) = delete;
    HeapArray& operator=(const HeapArray&) = delete;
    HeapArray(HeapArray&& other) noexcept
        : m_items(std::exchange(other.m_items, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)) {}
    HeapArray& operator=(HeapArray&& other) noexcept {
        std::swap(m_items, other.m_items);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T* begin() { return m_items; }
    T* end() { return m_items + m_size; }
    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }
    T* data() { return m_items; }
    const T* data() const { return m_items; }
    T& operator[](size_t index) { return m_items[index]; }
    const T& operator[](size_t index) const { return m_items[index]; }
    T& Back() { return m_items[m_size - 1]; }

    // Makes room for `capacity` elements in all, so that appends up to it move nothing.
    void Reserve(size_t capacity) {
        if (capacity <= m_capacity) return;
        if (capacity > kMaxCount) std::abort();
        T* moved = static_cast<T*>(std::malloc(capacity * kItemBytes));
        if (!moved) std::abort();
        for (size_t i = 0; i < m_size; ++i) {
            ::new (static_cast<void*>(moved + i)) T(std::move(m_items[i]));
            m_items[i].~T();
        }
        std::free(m_items);
        m_items = moved;
        m_capacity = capacity;
    }
    // Appends at the end; when full, room grows by half again (by at least 16).
    T& Append(T&& item) {
        if (m_size == m_capacity) Reserve(m_capacity + (m_capacity / 2 > 16 ? m_capacity / 2 : 16));
        T* added = ::new (static_cast<void*>(m_items + m_size)) T(std::move(item));
        ++m_size;
        return *added;
    }
    // Removes the element at `at`; the later ones move up and keep their order.
    void Erase(T* at) {
        for (T* next = at + 1; next != end(); ++at, ++next) *at = std::move(*next);
        Back().~T();
        --m_size;
    }
    // `count` elements: the first ones kept, new ones value-initialised (zero for numbers).
    void Resize(size_t count) {
        Reserve(count);
        while (m_size > count) {
            Back().~T();
            --m_size;
        }
        for (; m_size < count; ++m_size) ::new (static_cast<void*>(m_items + m_size)) T();
    }
    // Removes every element and keeps the room.
    void Clear() { Resize(0); }

private:
    // The bytes of one element. An array of one has the size of its element by definition;
    // spelled so, an array of window handles (pointers) is not taken for a sizeof mistake.
    static constexpr size_t kItemBytes = sizeof(T[1]);
    static constexpr size_t kMaxCount = static_cast<size_t>(-1) / kItemBytes;

    T* m_items = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// A wide text of any length; empty until assigned.
class HeapText {
public:
    const wchar_t* Get() const { return m_units.empty() ? L"" : m_units.data(); }
    bool Empty() const { return Get()[0] == L'\0'; }

    void Assign(const wchar_t* text) {
        const size_t length = std::wcslen(text);
        wchar_t* units = Buffer(length + 1);
        std::wmemcpy(units, text, length + 1);
    }
    // Room for `units` units, zero-filled, for a system call to write a text into; the text
    // ends at its first null.
    wchar_t* Buffer(size_t units) {
        m_units.Clear();
        m_units.Resize(units);
        return m_units.data();
    }
    void Clear() { m_units.Clear(); }

private:
    HeapArray<wchar_t> m_units;
};
