// The about box: software version, copyright text and, once an adapter was reported, its
// device version number.
#pragma once
#include "framework/Dialog.h"

class CLanguageManager;

class CAboutDlg : public CDialog {
public:
    // `languages` translates the box as it opens (through its hook); the data labels are
    // taken out of its hands. It may be null.
    CAboutDlg(HWND parent, WORD deviceVersion, CLanguageManager* languages);

protected:
    BOOL OnInitDialog() override;

private:
    WORD m_deviceVersion;
    CLanguageManager* m_languages;  // referred to, not owned
};

// "%.4x" in capitals: exactly four hexadecimal digits.
void FormatDeviceVersion(WORD version, wchar_t (&text)[8]);
