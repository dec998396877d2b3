/*
 * Lays out the program's Resource and Language folders beside the test executable for one test and
 * writes the INI and language files that the test asks for. The constructor deletes both folders
 * and then recreates them, so files left by an earlier run cannot leak into this one. The
 * destructor deletes them again. SampleInstallIni builds the text of a whole installation INI with
 * CRLF line ends; the install and user writers take that text as given.
 */
#include "tests/inproc/ProgramTree.h"
#include "config/Configuration.h"
#include "config/ProgramPath.h"

#include <windows.h>
#include <cstdlib>

ProgramTree::ProgramTree() : m_dir(GetModuleDir().text) {
    RemoveTree(m_dir + L"\\Resource");
    RemoveTree(m_dir + L"\\Language");
    CreateDirectoryW((m_dir + L"\\Resource").c_str(), nullptr);
    CreateDirectoryW((m_dir + L"\\Language").c_str(), nullptr);
}

ProgramTree::~ProgramTree() {
    RemoveTree(m_dir + L"\\Resource");
    RemoveTree(m_dir + L"\\Language");
}

bool ProgramTree::InstallSample() const {
    // Without TELVARION_DIST there is no built distribution to copy, so nothing is copied and the
    // call reports false.
    const wchar_t* dist = _wgetenv(L"TELVARION_DIST");
    if (!dist) return false;
    const std::wstring from = dist;
    // The && stops at the first failure, so a failed Resource copy skips the Language copy.
    return CopyTree(from + L"\\Resource", m_dir + L"\\Resource") &&
           CopyTree(from + L"\\Language", m_dir + L"\\Language");
}

void ProgramTree::WriteInstallIni(const std::string& text) const { WriteTextFile(InstallIni(), text); }

void ProgramTree::WriteUserIni(const std::string& text, const std::wstring& software) const {
    // The per-software folder is made before the write. If it already exists, CreateDirectoryW
    // fails and the write goes ahead.
    CreateDirectoryW((m_appData.Path() + L"\\" + software).c_str(), nullptr);
    WriteTextFile(UserIni(software), text);
}

void ProgramTree::WriteLanguageFile(const std::wstring& name, const std::string& text) const {
    WriteTextFile(LanguageDir() + L"\\" + name, text);
}

void ProgramTree::SetAppData(const std::wstring& value) const {
    // An empty value passes null, which removes the variable rather than setting it to an empty
    // string.
    m_appDataVariable.Set(value.empty() ? nullptr : value.c_str());
}

std::string SampleInstallIni(const std::string& version) {
    return "[SoftInfo]\r\nSoftware=Telvarion\r\nVersion=" + version +
           "\r\n[Company]\r\nCompany=Telvarion\r\n"
           "[Telvarion]\r\nSWText=Telvarion Test Panel\r\nSoftware=Telvarion\r\nCopyright=(c) test\r\n"
           "[Device]\r\niSpkVolume=80\r\niMicVolume=60\r\n";
}
