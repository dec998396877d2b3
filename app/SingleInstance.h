// One instance per logon session and user: two named mutexes, and the running instance's
// panel found by its window title.
#pragma once
#include "framework/Handles.h"

#include <windows.h>

class CSingleInstance {
public:
    // Creates the mutexes, initially owned; true when another instance already holds one of
    // them. A failed call that is not about an existing mutex counts as finding nobody.
    bool AnotherInstanceRuns();
    // Gives up ownership of the mutexes at the end of the run; the handles close with this
    // object.
    void Release();

private:
    bool CreateAndTest(const wchar_t* name);

    UniqueKernelHandle m_created[2];    // every mutex handle created on the way
    HANDLE m_instanceMutex = nullptr;   // the last one created
    UniqueKernelHandle m_programMutex;  // a second handle to the program-wide one, for the first instance
};

// The running instance's panel: a top-level dialog window with exactly this title that is a
// panel of this program (see IsProgramPanel). An empty title finds nothing, since any
// untitled window of any program would match it.
HWND FindRunningPanel(const wchar_t* title);

// Whether `window` is a panel of this program: it has the two volume trackbars, and the
// process it belongs to runs an executable of the same file name as this one.
bool IsProgramPanel(HWND window);

// Shows and brings forward the running instance's panel, if there is one.
void ActivateRunningPanel(const wchar_t* title);
