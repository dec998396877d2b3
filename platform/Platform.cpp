#include "platform/Platform.h"

namespace {
const PlatformCalls kReal = {
    &Shell_NotifyIconW,  &ShellExecuteW,          &MessageBoxW,
    &OutputDebugStringW, &GetSystemDefaultLangID, &SystemParametersInfoW,
};
// A mutable copy of the real calls, which Platform hands out for tests to replace.
PlatformCalls g_calls = kReal;
}  // namespace

PlatformCalls& Platform() { return g_calls; }
