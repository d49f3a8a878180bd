/*
 * Holds the one registered application object and its integer profile settings. Outside a batch
 * each write goes straight to the store; inside one, writes edit a copy of the file's text in
 * memory, which the outermost ProfileBatch flushes as it ends. SetModulePath and SetRegistryKey
 * supply the parts of the path and must come before profile use.
 */
#include "platform/WinApp.h"

#include <cstdlib>

#include "platform/ProfileStore.h"

namespace {

CWinApp* g_app = nullptr;
int g_batchDepth = 0;

std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is ignored in favour of HOME.
    if (xdg && *xdg == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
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

void CWinApp::SetRegistryKey(const char* company) { m_company = company ? company : ""; }

std::string CWinApp::ProfilePath() const {
    return ConfigHome() + "/" + m_company + "/" + m_appName + ".ini";
}

int CWinApp::GetProfileInt(const char* section, const char* key, int defaultValue) {
    if (m_company.empty()) return defaultValue;
    // Reads inside a batch must see the values it has already gathered, which are not in the file
    // yet.
    if (m_pendingProfile) {
        std::optional<std::string> v = FindIniValue(*m_pendingProfile, section, key);
        return (v ? ParseProfileInt(*v) : std::nullopt).value_or(defaultValue);
    }
    return ProfileStore(ProfilePath()).Read(section, key).value_or(defaultValue);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* key, int value) {
    if (m_company.empty()) return FALSE;
    ProfileStore store(ProfilePath());
    if (!ProfileBatch::Active()) return store.Write(section, key, value);
    if (!m_pendingProfile) {
        std::string text;
        // Starts from the existing text so that the final replacement keeps the keys this batch
        // does not touch.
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
    ProfileStore(ProfilePath()).Replace(text);
}

BOOL CWinApp::OnCmdMsg(UINT id) {
    if (id != ID_HELP) return FALSE;
    OnHelp();
    return TRUE;
}
