// The trace switch, HKCU "SysLog", set for one scope and deleted afterwards. Under Wine the
// prefix's registry is shared with the child processes a test starts.
#pragma once
#include <windows.h>

class SysLogSwitch {
public:
    // A REG_DWORD value.
    explicit SysLogSwitch(DWORD value);
    // A value of any type and size; size 0 leaves the value out.
    SysLogSwitch(DWORD type, const void* data, DWORD size);
    ~SysLogSwitch();
    SysLogSwitch(const SysLogSwitch&) = delete;
    SysLogSwitch& operator=(const SysLogSwitch&) = delete;

private:
    HKEY m_key = nullptr;
};
