// An environment variable of this process set for one scope and put back afterwards.
#pragma once
#include <string>

class ScopedEnvironment {
public:
    // A null `value` removes the variable for the scope.
    ScopedEnvironment(const wchar_t* name, const wchar_t* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Changes the value again within the scope; the one from before the scope still comes back.
    void Set(const wchar_t* value) const;

private:
    std::wstring m_name;
    std::wstring m_old;
    bool m_had = false;
};
