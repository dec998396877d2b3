// The debug trace: the line format, the registry switch and the per-process instance record.
#include <doctest/doctest.h>
#include "diag/DebugTrace.h"
#include "tests/inproc/SeamRecorder.h"
#include "tests/support/SysLog.h"

#include <cwchar>
#include <string>
#include <thread>

// The expected lines show the layout: "[QVK+", the process id in hex, a colon, the thread id in
// hex padded to four digits, "] ", the milliseconds with three decimals in a field at least eight
// wide, a space, the message and "\n". So 0x7 prints as "0007", and 0x12345 prints in full.
TEST_CASE("trace: the line carries tag, process and thread ids and the milliseconds") {
    struct Case {
        DWORD process, thread;
        double ms;
        const wchar_t* message;
        const wchar_t* line;
    };
    const Case cases[] = {
        {0x1a2c, 0x0f04, 123456 * 1000.0 / 1000000, L"hello", L"[QVK+1a2c:0f04]  123.456 hello\n"},
        {0x12345, 0x7, 12345678.9, L"x", L"[QVK+12345:0007] 12345678.900 x\n"},
    };
    for (const Case& c : cases) {
        CAPTURE(std::wstring(c.line));
        wchar_t line[128];
        // 128 units is more than either expected line needs, so the formatter must report success.
        REQUIRE(FormatTraceLine(line, 128, c.process, c.thread, c.ms, c.message));
        CHECK(std::wstring(line) == c.line);
    }
}

namespace {
// The process and thread ids at the head of a trace line "[QVK+<process>:<thread>] ...".
bool ReadLineIds(const std::wstring& line, DWORD& process, DWORD& thread) {
    // A match at position 0 means the line starts with the prefix; any other line is refused
    // before it is parsed.
    if (line.rfind(L"[QVK+", 0) != 0) return false;
    wchar_t* end = nullptr;
    // The digits start just after the five-unit "[QVK+". wcstoul reads hex and leaves `end` on the
    // first character that is not a hex digit, which must be the colon.
    process = wcstoul(line.c_str() + 5, &end, 16);
    if (*end != L':') return false;
    thread = wcstoul(end + 1, &end, 16);
    // Only a thread id closed by ']' counts as a well-formed head.
    return *end == L']';
}
}  // namespace

TEST_CASE("trace: a real line carries the ids of the process and the thread that wrote it") {
    const DWORD one = 1;
    SysLogSwitch value(one);
    SeamRecorder seam;
    // The trace is built after the switch and the recorder, as in the switch test below, so that
    // it finds tracing on and its lines land in `seam`.
    CDebugTrace trace;
    // From this thread and from another one, so that each id is checked against two values.
    DWORD otherThread = 0;
    TraceLog(L"from the test's thread");
    std::thread writer([&] {
        // The id is stored before the trace call, and join() below makes it visible to this
        // thread.
        otherThread = GetCurrentThreadId();
        TraceLog(L"from another thread");
    });
    writer.join();
    // With equal thread ids, the thread check could not tell the two lines apart.
    REQUIRE(otherThread != GetCurrentThreadId());
    // With unequal ids, a head that printed thread then process would fail the checks below.
    REQUIRE(GetCurrentProcessId() != GetCurrentThreadId());
    struct Case {
        const wchar_t* message;
        DWORD thread;
    };
    const Case cases[] = {{L"from the test's thread", GetCurrentThreadId()}, {L"from another thread", otherThread}};
    for (const Case& c : cases) {
        CAPTURE(std::string(c.message, c.message + wcslen(c.message)));
        const std::wstring* line = nullptr;
        // If several lines hold the message, the last one is the one checked.
        for (const std::wstring& written : seam.debug)
            if (written.find(c.message) != std::wstring::npos) line = &written;
        REQUIRE_MESSAGE(line, "the trace line was expected");
        DWORD process = 0, thread = 0;
        REQUIRE_MESSAGE(ReadLineIds(*line, process, thread), "a line head [QVK+<process>:<thread>] was expected");
        CHECK_MESSAGE(process == GetCurrentProcessId(), "the writing process's id was expected first");
        CHECK_MESSAGE(thread == c.thread, "the writing thread's id was expected second");
    }
}

TEST_CASE("trace: a line that does not fit its buffer is refused and cut within it") {
    wchar_t line[128];
    // The buffer is declared as 128 units, but only 10 are offered, so the message cannot fit and
    // the call returns false.
    CHECK_FALSE(FormatTraceLine(line, 10, 1, 2, 3.0, L"too long for ten units"));
    // Nine characters and the terminator fill the ten units offered, and nothing is written beyond
    // them.
    CHECK_MESSAGE(wcslen(line) == 9, "the cut line ends within the ten units");
}

TEST_CASE("trace: a line fits up to one unit less than its buffer, and is cut from there") {
    // "[QVK+0001:0002]    3.000 " and the message and "\n": 27 units around the message.
    const size_t units = 64;
    const size_t around = wcslen(L"[QVK+0001:0002]    3.000 \n");
    for (size_t extra : {size_t{0}, size_t{1}}) {
        CAPTURE(extra);
        // With extra 0 the line is exactly units - 1 = 63 units long, leaving one unit for the
        // terminator; with extra 1 it is 64 units long and has to be cut.
        const std::wstring message(units - 1 - around + extra, L'm');
        wchar_t line[units + 8];
        // Filling with '?' marks the units past the offered 64, so any write beyond the buffer
        // shows up at line[units].
        wmemset(line, L'?', units + 8);
        const bool fits = FormatTraceLine(line, units, 1, 2, 3.0, message.c_str());
        CHECK_MESSAGE(fits == (extra == 0), "a line of exactly units - 1 characters was expected to fit, one more not");
        // In both cases the line holds 63 units and then its terminator: a full one, or one cut at
        // that point.
        CHECK_MESSAGE(wcsnlen(line, units) == units - 1, "the line was expected to fill the buffer, terminated");
        CHECK_MESSAGE(line[units] == L'?', "nothing was expected to be written past the buffer");
    }
}

TEST_CASE("trace: the switch is on only for a nonzero four-byte value") {
    const DWORD one = 1, zero = 0, two = 2, all = 0xFFFFFFFF;
    // The first byte is nonzero, yet the value must read as off because it is eight bytes long.
    const unsigned char eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        DWORD type;
        const void* data;
        DWORD size;
        bool on;
    };
    const Case cases[] = {
        {"one", REG_DWORD, &one, 4, true},
        {"two", REG_DWORD, &two, 4, true},
        {"0xFFFFFFFF", REG_DWORD, &all, 4, true},
        {"zero", REG_DWORD, &zero, 4, false},
        {"missing", REG_DWORD, nullptr, 0, false},
        {"longer than four bytes", REG_BINARY, eight, 8, false},
        {"binary, four bytes", REG_BINARY, &one, 4, true},
    };
    for (const Case& c : cases) {
        INFO(std::string(c.name));
        SysLogSwitch value(c.type, c.data, c.size);
        SeamRecorder seam;
        {
            CDebugTrace trace;
            CHECK(trace.Enabled() == c.on);
            // The "Last build at " line is written when the trace is built, and only when tracing
            // is on.
            CHECK(seam.HasDebugLine(L"Last build at ") == c.on);
            TraceLog(L"delfile = %s", L"C:\\x");
            CHECK(seam.HasDebugLine(L"delfile = C:\\x") == c.on);
        }
    }
}

TEST_CASE("trace: a trace line never overflows, whatever the message") {
    const DWORD one = 1;
    SysLogSwitch value(one);
    SeamRecorder seam;
    CDebugTrace trace;
    std::wstring huge(10000, L'x');
    // The formatted message is far longer than any buffer, so the line has to be cut.
    TraceLog(L"Version = [%s]", huge.c_str());
    REQUIRE(!seam.debug.empty());
    const std::wstring& line = seam.debug.back();
    CHECK(line.size() < 4096);
    // A cut line still ends with the line end.
    CHECK(line.back() == L'\n');
}

TEST_CASE("trace: a real line carries a message of up to 2047 units whole and cuts a longer one there") {
    // The message is formatted into 2048 units before the line is made around it.
    const DWORD one = 1;
    SysLogSwitch value(one);
    SeamRecorder seam;
    CDebugTrace trace;
    struct Case {
        size_t units;    // the formatted message's length
        size_t carried;  // how much of it the line carries
    };
    const Case cases[] = {{2046, 2046}, {2047, 2047}, {2048, 2047}, {2100, 2047}};
    for (const Case& c : cases) {
        CAPTURE(c.units);
        // Clearing the recorder lets the size check below see only this case's line.
        seam.debug.clear();
        // The two brackets bring the formatted length to c.units. For 2048 this gives 2046 'm's
        // plus "[" and "]", and only 2047 units fit before the terminator.
        const std::wstring message(c.units - 2, L'm');
        TraceLog(L"[%s]", message.c_str());
        REQUIRE(seam.debug.size() == 1);
        const std::wstring& line = seam.debug.back();
        const size_t open = line.find(L"] ");
        // The message's own '[' is searched for after the "] " that closes the head, so the head's
        // opening bracket is skipped.
        const size_t start = line.find(L'[', open);
        REQUIRE_MESSAGE(start != std::wstring::npos, "the message was expected after the line head");
        // For 2048 and 2100 the cut drops the closing bracket and any 'm's past unit 2047.
        const std::wstring expected = (L"[" + message + L"]").substr(0, c.carried);
        CHECK_MESSAGE(line.substr(start) == expected + L"\n",
                      "a message of " << c.carried << " units followed by the line end was expected, got "
                                      << line.size() - start << " units");
    }
}

TEST_CASE("trace: the instance record names the first trace object of the process") {
    wchar_t name[64];
    // The mapping's name ends with this process's id in hex, so each process has its own record.
    swprintf(name, 64, L"Object_System_stackDeepth_%lx", GetCurrentProcessId());
    // The test executable has no trace object of its own, so the first one here registers.
    CDebugTrace* first = new CDebugTrace;
    // The mapping has to exist by now, because the first trace object of the process created it.
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
    REQUIRE(mapping);
    auto* record = static_cast<const TraceInstanceRecord*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    REQUIRE(record);
    // The record holds RecordWord of the owning object.
    CHECK(record->owner == RecordWord(first));
    CHECK(record->slotTable != 0);
    {
        CDebugTrace second;  // finds the record taken and leaves it alone
        CHECK(record->owner == RecordWord(first));
    }
    CHECK(record->owner == RecordWord(first));
    delete first;
    // Destroying the owner clears the owner word in the record, which stays readable through this
    // test's own view.
    CHECK(record->owner == 0);
    UnmapViewOfFile(record);
    CloseHandle(mapping);
}
