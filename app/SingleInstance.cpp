#include "app/SingleInstance.h"
#include "framework/Text.h"

namespace {
const wchar_t kProgramMutex[] = L"Telvarion3.0";
}  // namespace

bool CSingleInstance::CreateAndTest(const wchar_t* name) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    UniqueKernelHandle& slot = m_created[m_created[0] ? 1 : 0];
    slot.Reset(mutex);
    m_instanceMutex = mutex;
    return existed;
}

bool CSingleInstance::AnotherInstanceRuns() {
    if (CreateAndTest(kProgramMutex)) return true;

    wchar_t user[kTextUnits] = L"";
    DWORD size = kTextUnits;
    if (!GetUserNameW(user, &size)) user[0] = L'\0';
    wchar_t perUser[kTextUnits + 16];
    FormatText(perUser, kTextUnits + 16, L"%s%s", user, L"-Telvarion3.0");
    if (CreateAndTest(perUser)) return true;

    m_programMutex.Reset(CreateMutexW(nullptr, TRUE, kProgramMutex));
    return false;
}

void CSingleInstance::Release() {
    if (!m_instanceMutex) return;
    ReleaseMutex(m_instanceMutex);
    ReleaseMutex(m_programMutex.Get());
}

HWND FindRunningPanel(const wchar_t* title) {
    if (!title || !*title) return nullptr;
    return FindWindowW(L"#32770", title);
}

void ActivateRunningPanel(const wchar_t* title) {
    HWND panel = FindRunningPanel(title);
    if (!panel) return;
    ShowWindow(panel, SW_SHOW);
    SetForegroundWindow(panel);
}
