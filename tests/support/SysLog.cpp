/*
 * Writes the SysLog value under the current user's key on construction and deletes it on
 * destruction; if the key cannot be opened, both do nothing.
 */
#include "tests/support/SysLog.h"

namespace {
const wchar_t kKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
}

SysLogSwitch::SysLogSwitch(DWORD value) : SysLogSwitch(REG_DWORD, &value, sizeof value) {}

SysLogSwitch::SysLogSwitch(DWORD type, const void* data, DWORD size) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_key, nullptr)) {
        m_key = nullptr;
        return;
    }
    // Size 0 deletes the value, so the scope runs with the switch absent.
    if (size)
        RegSetValueExW(m_key, L"SysLog", 0, type, static_cast<const BYTE*>(data), size);
    else
        RegDeleteValueW(m_key, L"SysLog");
}

SysLogSwitch::~SysLogSwitch() {
    if (!m_key) return;
    RegDeleteValueW(m_key, L"SysLog");
    RegCloseKey(m_key);
}
