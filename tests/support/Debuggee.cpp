/*
 * Runs a program under the debugging interface and records what it prints through debug strings,
 * so tests can wait on its output and its end. Start hands the command line and a merged
 * environment block to a worker thread running Loop; that thread creates the child, serves its
 * debug events, and appends each debug string to m_lines, with its thread id at the same index in
 * m_lineThreads. Every member that Loop writes is guarded by m_mutex, and each write is announced
 * on m_changed. WaitFor, WaitForLine and WaitForExit block on that condition. The destructor kills
 * the child and joins the thread. WindowsOfProcess lists a process's top-level windows.
 */
#include "tests/support/Debuggee.h"
#include "tests/support/Text.h"

#include <cwchar>

namespace {

// Builds the block from the current environment plus the overrides. An empty override value
// removes the variable, as with LOCALAPPDATA in the start-up tests. Keying the map by upper-case
// name keeps the block sorted by that name, and an override replaces an inherited variable
// whatever its case.
std::wstring BuildEnvironment(const std::map<std::wstring, std::wstring>& overrides) {
    // Variable names compare without regard to case, so index by the upper-case name.
    std::map<std::wstring, std::wstring> vars;
    auto key = [](std::wstring name) {
        for (auto& c : name) c = towupper(c);
        return name;
    };
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
            const wchar_t* eq = wcschr(p + 1, L'=');  // names may start with '=' (drive entries)
            if (!eq) continue;
            // The whole "NAME=value" text is stored in its original case; only the key is
            // upper-cased.
            vars[key(std::wstring(p, eq))] = p;
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : overrides) {
        if (value.empty())
            vars.erase(key(name));
        else
            vars[key(name)] = name + L"=" + value;
    }
    std::wstring out;
    // Each entry ends with its own NUL, and the extra NUL after the last entry ends the block.
    for (const auto& entry : vars) out += entry.second + L'\0';
    out += L'\0';
    return out;
}

// Lengths of zero or above 65536 units yield an empty line. If the read comes up short, the text
// is cut to the bytes actually read; for wide strings that byte count is halved to get units.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    const size_t units = info.nDebugStringLength;
    if (!units || units > 65536) return {};
    if (info.fUnicode) {
        std::wstring text(units, L'\0');
        SIZE_T got = 0;
        ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * 2, &got);
        text.resize(got / 2);
        return Narrow(text);
    }
    std::string text(units, '\0');
    SIZE_T got = 0;
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), units, &got);
    text.resize(got);
    return text;
}

}  // namespace

// The child is killed before the join, because Loop only returns once the process has ended.
Debuggee::~Debuggee() {
    Kill();
    if (m_thread.joinable()) m_thread.join();
}

bool Debuggee::Start(const std::wstring& program, const std::wstring& commandLine, const std::wstring& directory,
                     const std::map<std::wstring, std::wstring>& environment) {
    // The environment block is built here and moved into the thread. Start then waits up to 30 s
    // for Loop to report either success or failure, and returns false on failure or timeout.
    m_thread = std::thread(&Debuggee::Loop, this, program, commandLine, directory, BuildEnvironment(environment));
    WaitFor([this] { return m_started || m_startFailed; }, 30000);
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_started;
}

// The process is created on this worker thread because debug events can only be waited for by the
// thread that created the debugged process.
void Debuggee::Loop(std::wstring program, std::wstring commandLine, std::wstring directory, std::wstring envBlock) {
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW takes a writable command-line buffer, so the text is copied into a
    // NUL-terminated vector.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                        DEBUG_ONLY_THIS_PROCESS | CREATE_UNICODE_ENVIRONMENT, envBlock.data(),
                        directory.empty() ? nullptr : directory.c_str(), &si, &pi)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_startFailed = true;
        m_changed.notify_all();
        return;
    }
    // Only the process handle is used later; the thread handle is closed at once.
    CloseHandle(pi.hThread);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_process = pi.hProcess;
        m_processId = pi.dwProcessId;
        m_started = true;
        m_changed.notify_all();
    }
    for (;;) {
        DEBUG_EVENT event;
        // The 500 ms timeout lets the loop notice a process that has ended without an exit event
        // reaching it.
        if (!WaitForDebugEvent(&event, 500)) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0) break;
            continue;
        }
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            // The debugger owns the file handles delivered with these events and has to close
            // them.
            if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
            break;
        case LOAD_DLL_DEBUG_EVENT:
            if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
            break;
        case OUTPUT_DEBUG_STRING_EVENT: {
            std::string text = ReadDebugString(pi.hProcess, event.u.DebugString);
            // Trailing NULs and line breaks are trimmed, so "text\r\n\0" is stored as "text".
            while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r'))
                text.pop_back();
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(text);
            m_lineThreads.push_back(event.dwThreadId);
            m_changed.notify_all();
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            // The loader's breakpoint is ours to swallow; anything else is the child's own.
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        default:
            break;
        }
        // The exit code is stored before the event is continued. The loop breaks only after
        // ContinueDebugEvent has been called for this last event.
        const bool last = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
        if (last) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_exitCode = event.u.ExitProcess.dwExitCode;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (last) break;
    }
    // Waits up to 5 s for the process handle to signal, then marks the child exited and wakes
    // every waiter.
    WaitForSingleObject(pi.hProcess, 5000);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exited = true;
    m_changed.notify_all();
}

// The predicate runs with m_mutex held, so it may read members directly. The result is the
// predicate's final value: false on timeout.
bool Debuggee::WaitFor(const std::function<bool()>& ready, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

// Returns the index of the first line at or after `from` that contains `text`, or -1.
int Debuggee::IndexOf(const std::string& text, size_t from) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = from; i < m_lines.size(); ++i)
        if (m_lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

// The wait also ends when the child exits. In that case `found` stays -1 unless a matching line
// had already arrived.
int Debuggee::WaitForLine(const std::string& text, DWORD timeoutMs, size_t from) {
    int found = -1;
    WaitFor(
        [&] {
            for (size_t i = from; i < m_lines.size(); ++i)
                if (m_lines[i].find(text) != std::string::npos) {
                    found = static_cast<int>(i);
                    return true;
                }
            return m_exited;
        },
        timeoutMs);
    return found;
}

bool Debuggee::WaitForExit(DWORD timeoutMs) {
    // A failed start cuts the wait short, but only an actual exit gives true.
    return WaitFor([this] { return m_exited || m_startFailed; }, timeoutMs) && m_exited;
}

void Debuggee::Kill() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Does nothing if the child never started or has already ended. The wait below runs
        // outside the lock because WaitFor takes m_mutex itself.
        if (!m_started || m_exited) return;
        TerminateProcess(m_process, 1);
    }
    WaitForExit(15000);
}

// Returns a copy, so callers can iterate over it while Loop keeps appending.
std::vector<std::string> Debuggee::Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

DWORD Debuggee::ThreadOfLine(size_t index) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Gives 0 for an index with no recorded line.
    return index < m_lineThreads.size() ? m_lineThreads[index] : 0;
}

bool Debuggee::Exited() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exited;
}

DWORD Debuggee::ExitCode() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exitCode;
}

std::string Debuggee::Transcript() const {
    std::string all;
    // Puts a "  | " prefix on each line so a transcript stands out inside a failure message.
    for (const auto& line : Lines()) all += "  | " + line + "\n";
    return all;
}

namespace {
// Carries the search through EnumWindows's LPARAM: the process id to match, an optional class
// name, and the windows found so far.
struct WindowSearch {
    DWORD pid;
    const wchar_t* cls;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<WindowSearch*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid) return TRUE;
    // A null or empty class name matches windows of any class.
    if (s->cls && *s->cls) {
        wchar_t cls[256] = L"";
        GetClassNameW(hwnd, cls, 256);
        if (wcscmp(cls, s->cls) != 0) return TRUE;
    }
    s->found.push_back(hwnd);
    return TRUE;
}
}  // namespace

// Only top-level windows are listed, for example dialogs with the class "#32770".
std::vector<HWND> WindowsOfProcess(DWORD processId, const wchar_t* className) {
    WindowSearch search{processId, className, {}};
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
