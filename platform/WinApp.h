// The application object and the per-user profile store behind it.
#pragma once

#include <string>

#include "platform/Types.h"

class CWnd;

class CWinApp {
public:
    // Only registers the object: it runs before any toolkit or display exists.
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // Runs before any toolkit or display exists. True when the arguments were answered in full
    // (a usage or version request): the program then ends with *status. Others go to the toolkit.
    virtual bool AnswerCommandLine(int argc, const char* const* argv, int* status);
    // Commands nobody else took; ID_HELP goes to OnHelp.
    virtual BOOL OnCmdMsg(UINT id);

    void Enable3dControlsStatic() {}
    void SetRegistryKey(const char* company);
    int GetProfileInt(const char* section, const char* key, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* key, int value);

    // Where the profile lives once SetRegistryKey has named the company.
    std::string ProfilePath() const;
    void SetModulePath(const std::string& path);

    CWnd* m_pMainWnd = nullptr;

protected:
    void OnHelp();

private:
    std::string m_modulePath;
    std::string m_appName;
    std::string m_company;
};

CWinApp* AfxGetApp();
void AfxEnableControlContainer();
