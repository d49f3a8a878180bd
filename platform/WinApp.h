// The application object and the per-user profile store behind it.
#pragma once

#include <optional>
#include <string>

#include "platform/Types.h"

class CWnd;
class ProfileStore;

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
    // Writes what the handlers of one message gathered; see ProfileBatch.
    void FlushProfile();

    CWnd* m_pMainWnd = nullptr;

protected:
    void OnHelp();

private:
    BOOL Saved(const ProfileStore& store, bool ok);

    std::string m_modulePath;
    std::string m_appName;
    std::string m_company;
    std::optional<std::string> m_pendingProfile;  // the file's text, written at the batch's end
    bool m_toldReadOnly = false;
};

// Profile writes made while a message is handled are gathered and written once, when the
// outermost handler returns: the seven writes of one save replace the file once, whole.
class ProfileBatch {
public:
    ProfileBatch();
    ~ProfileBatch();
    ProfileBatch(const ProfileBatch&) = delete;
    ProfileBatch& operator=(const ProfileBatch&) = delete;
    static bool Active();
};

CWinApp* AfxGetApp();
void AfxEnableControlContainer();
