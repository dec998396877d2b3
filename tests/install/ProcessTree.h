// Runs a program and every process it starts, to their end, as their debugger: an installer
// hands over to copies of itself and to the installed program's "*exit*" mode, and the
// debugger output of all of them is collected.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct TreeRun {
    bool started = false;
    bool finished = false;  // every process of the tree ended before the timeout
    DWORD exitCode = 0;     // of the first process
    std::vector<std::string> lines;

    bool HasLine(const std::string& text) const;       // a line containing `text`
    bool HasExactLine(const std::string& text) const;  // a line that is `text`
    std::string Transcript() const;
};

// `commandLine` is the whole line, program path included. At the timeout every process of the
// tree that still runs is ended (they are all this run's own) and `finished` stays false.
TreeRun RunProcessTree(const std::wstring& commandLine, DWORD timeoutMs);
