#include "platform/WinApp.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ProfileStore.h"
#include "platform/seam/ScreenSource.h"

namespace {

CWinApp* g_app = nullptr;
int g_batchDepth = 0;

// Without HOME (a service, `env -i`) the password database still knows the user's home; with
// neither, the file would land at the root of the file system, so there is no store.
std::string Home() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir && *pw->pw_dir ? pw->pw_dir : "";
}

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg == '/') return xdg;
    std::string home = Home();
    return home.empty() ? "" : home + "/.config";
}

std::string StripDirAndExtension(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::size_t dot = name.find_last_of('.');
    // A leading dot is part of the name: ".tool" stays whole, while "/opt/tool.bin" gives "tool".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

CWinApp::CWinApp() { g_app = this; }

CWinApp::~CWinApp() {
    FlushProfile();
    if (g_app == this) g_app = nullptr;
}

ProfileBatch::ProfileBatch() { ++g_batchDepth; }

ProfileBatch::~ProfileBatch() {
    if (--g_batchDepth == 0 && g_app) g_app->FlushProfile();
}

bool ProfileBatch::Active() { return g_batchDepth > 0; }

CWinApp* AfxGetApp() { return g_app; }

void AfxEnableControlContainer() {}

BOOL CWinApp::InitInstance() { return FALSE; }

bool CWinApp::AnswerCommandLine(int, const char* const*, int*) { return false; }

void CWinApp::SetModulePath(const std::string& path) {
    m_modulePath = path;
    m_appName = StripDirAndExtension(path);
}

void CWinApp::SetRegistryKey(const char* company) {
    m_company = company ? company : "";
    // The screen source keeps its own state beside the settings, so it starts once they have a place.
    if (!m_company.empty()) screensource::Start(ProfilePath());
}

std::string CWinApp::ProfilePath() const {
    std::string config = ConfigHome();
    return config.empty() ? "" : config + "/" + m_company + "/" + m_appName + ".ini";
}

int CWinApp::GetProfileInt(const char* section, const char* key, int defaultValue) {
    if (m_company.empty() || ProfilePath().empty()) return defaultValue;
    if (m_pendingProfile) {
        std::optional<std::string> v = FindIniValue(*m_pendingProfile, section, key);
        return (v ? ParseProfileInt(*v) : std::nullopt).value_or(defaultValue);
    }
    return ProfileStore(ProfilePath()).Read(section, key).value_or(defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* key, int value) {
    if (m_company.empty() || ProfilePath().empty()) return FALSE;
    ProfileStore store(ProfilePath());
    if (!ProfileBatch::Active()) return Saved(store, store.Write(section, key, value));
    if (!m_pendingProfile) {
        std::string text;
        if (!store.Load(&text)) return FALSE;
        m_pendingProfile = std::move(text);
    }
    m_pendingProfile = SetIniValue(*m_pendingProfile, section, key, std::to_string(value));
    return TRUE;
}

void CWinApp::FlushProfile() {
    if (!m_pendingProfile) return;
    std::string text = std::move(*m_pendingProfile);
    m_pendingProfile.reset();
    ProfileStore store(ProfilePath());
    Saved(store, store.Replace(text));
}

// A file the user made read-only is no fault to repeat at every save: it is said once a run.
BOOL CWinApp::Saved(const ProfileStore& store, bool ok) {
    if (!ok && !m_toldReadOnly && store.ReadOnly()) {
        m_toldReadOnly = true;
        std::fprintf(stderr, "orbisk: the settings file %s is read-only; the settings are not saved\n",
                     store.Path().c_str());
    }
    return ok;
}

BOOL CWinApp::OnCmdMsg(UINT id) {
    if (id != ID_HELP) return FALSE;
    OnHelp();
    return TRUE;
}
