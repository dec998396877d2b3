#include "tests/install/ProcessTree.h"

#include "framework/Handles.h"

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
    // The tree is the job's: every process started from the first one joins it, so the job's
    // count of active processes says when the last of them has ended, however late a child starts.
    UniqueKernelHandle job(CreateJobObjectW(nullptr, nullptr));
    if (!job) return run;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_PROCESS | CREATE_SUSPENDED, nullptr,
                        nullptr, &si, &pi))
        return run;
    UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    if (!AssignProcessToJobObject(job.Get(), process.Get())) {
        TerminateProcess(process.Get(), 1);
    } else {
        run.started = true;
        ResumeThread(thread.Get());
    }

    // The processes of the tree, by id, for reading their debugger output; the handles belong to
    // the debug events and are closed by the system when each process's exit is continued.
    std::map<DWORD, HANDLE> live;
    const DWORD start = GetTickCount();
    bool ending = !run.started;
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        if (!QueryInformationJobObject(job.Get(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                       nullptr))
            break;
        if (!ending && GetTickCount() - start >= timeoutMs) {
            ending = true;
            TerminateJobObject(job.Get(), 1);
        }
        if (GetTickCount() - start >= timeoutMs + 10000) break;  // ended, yet not gone: give up
        // With every process gone, only their exit events are left to collect.
        DEBUG_EVENT event;
        if (!WaitForDebugEvent(&event, accounting.ActiveProcesses ? 200 : 0)) {
            if (!accounting.ActiveProcesses) {
                run.finished = !ending;
                break;
            }
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            live[event.dwProcessId] = event.u.CreateProcessInfo.hProcess;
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
    return run;
}
