// The fixed lines the program writes straight to the debugger output
// (Platform().OutputDebugString), whatever the trace switch says. They are part of the program's
// contract: support reads them in a user's debugger output to follow a start, an exit or a
// clean-up, and the tests look for these very constants. Their texts never change and are never
// translated. The developer's own diagnostics go to the switchable trace instead (TraceLog,
// diag/DebugTrace.h).
//
// Beside these, two paths are written as lines of their own: the device library's full path
// before it is loaded (app/DeviceLibraryLoader), and the sibling program's before
// kSiblingStarted.
#pragma once

namespace debugger_line {
// The clean-up mode ("*exit*") has begun; the installer's tests wait for it.
inline constexpr wchar_t kCleanupStarted[] = L"uninstall";
// The clean-up mode ends at once: LOCALAPPDATA is not set.
inline constexpr wchar_t kNoLocalAppData[] = L"szLocalAppDataPath == NULL";
// The program is ending and stops the device library now.
inline constexpr wchar_t kStoppingLibrary[] = L"Uninstall Telvarion.dll";
// The sibling program was started, after the line with its path.
inline constexpr wchar_t kSiblingStarted[] = L"Run Kelvorshunt.exe";
// The program's end was asked for: the last of its lines.
inline constexpr wchar_t kQuit[] = L"::PostQuitMessage";
// The saved volumes sent to an adapter that arrived (speaker, microphone; -1 for one not sent).
inline constexpr wchar_t kVolumesSet[] = L"Set : speak = %d, mic = %d";
// The volumes the adapter reported at a poll, once a second (-1 for one it has not).
inline constexpr wchar_t kVolumesPolled[] = L"Get speak = %d, mic = %d";
}  // namespace debugger_line
