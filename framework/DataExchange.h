// Data exchange: binds a dialog's controls to wrapper objects when the dialog initialises.
#pragma once
#include <windows.h>

class CWindow;

class CDataExchange {
public:
    explicit CDataExchange(HWND dialog) : m_dialog(dialog) {}
    HWND Dialog() const { return m_dialog; }

private:
    HWND m_dialog;
};

// Subclasses control `id` of the dialog with `control`, once; later calls leave it bound.
bool DDX_Control(CDataExchange& dx, int id, CWindow& control);
