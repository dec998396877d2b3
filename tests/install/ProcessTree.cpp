#include "tests/install/ProcessTree.h"

#include <map>

namespace {

std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t units = info.nDebugStringLength;
    if (!process || !units || units > 65536) return {};
    std::string narrow;
    SIZE_T got = 0;
    if (info.fUnicode) {
        std::wstring text(units, L'\0');
        ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * 2, &got);
        text.resize(got / 2);
        for (wchar_t c : text) narrow += c < 128 ? char(c) : '?';
    } else {
        narrow.resize(units);
        ReadProcessMemory(process, info.lpDebugStringData, narrow.data(), units, &got);
        narrow.resize(got);
    }
    while (!narrow.empty() && (narrow.back() == '\0' || narrow.back() == '\n' || narrow.back() == '\r'))
        narrow.pop_back();
    return narrow;
}

}  // namespace

bool TreeRun::HasLine(const std::string& text) const {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool TreeRun::HasExactLine(const std::string& text) const {
    for (const std::string& line : lines)
        if (line == text) return true;
    return false;
}

std::string TreeRun::Transcript() const {
    std::string all;
    for (const std::string& line : lines) all += "  | " + line + "\n";
    return all;
}

TreeRun RunProcessTree(const std::wstring& commandLine, DWORD timeoutMs) {
    TreeRun run;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_PROCESS, nullptr, nullptr, &si, &pi))
        return run;
    run.started = true;
    CloseHandle(pi.hThread);

    // The processes of the tree that have not ended, by id; the handles belong to the debug
    // events and are closed by the system when each process's exit is continued.
    std::map<DWORD, HANDLE> live;
    const DWORD start = GetTickCount();
    bool ending = false;
    DWORD endingSince = 0;
    // A process that starts another and ends at once may end before its child's first event
    // arrives, so the tree counts as ended only after a quiet while with nobody left.
    const DWORD kSettle = 1500;
    DWORD lastEvent = GetTickCount();
    for (;;) {
        if (!ending && GetTickCount() - start >= timeoutMs) {
            ending = true;
            endingSince = GetTickCount();
            for (const auto& [id, process] : live) TerminateProcess(process, 1);
        }
        if (ending && GetTickCount() - endingSince >= 10000) break;  // nothing more to collect

        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, 200)) {
            if (live.empty() && WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0 &&
                GetTickCount() - lastEvent >= kSettle) {
                run.finished = !ending;
                break;
            }
            continue;
        }
        lastEvent = GetTickCount();
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            live[event.dwProcessId] = event.u.CreateProcessInfo.hProcess;
            if (ending) TerminateProcess(event.u.CreateProcessInfo.hProcess, 1);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            auto found = live.find(event.dwProcessId);
            run.lines.push_back(ReadDebugString(found == live.end() ? nullptr : found->second, event.u.DebugString));
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            // Each process's loader breakpoint is the debugger's to swallow; anything else is the
            // process's own.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case EXIT_PROCESS_DEBUG_EVENT:
            if (event.dwProcessId == pi.dwProcessId) run.exitCode = event.u.ExitProcess.dwExitCode;
            live.erase(event.dwProcessId);
            break;
        default:
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    return run;
}
