/*
 * Saves the variable's earlier value before setting the new one; the destructor restores that
 * value, or removes the variable if it had none.
 */
#include "tests/support/Environment.h"

#include <windows.h>

ScopedEnvironment::ScopedEnvironment(const wchar_t* name, const wchar_t* value) : m_name(name) {
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    if (length > 0) {
        std::wstring old(length, L'\0');
        const DWORD got = GetEnvironmentVariableW(name, &old[0], length);
        // The first call's size counts the terminator while the second returns only characters, so
        // a complete read gives got < length.
        m_had = got < length;
        old.resize(got);
        m_old = old;
    }
    Set(value);
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(m_name.c_str(), m_had ? m_old.c_str() : nullptr); }

void ScopedEnvironment::Set(const wchar_t* value) const { SetEnvironmentVariableW(m_name.c_str(), value); }
