#include "tests/support/MagnifierSession.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "res/ProductVersion.h"

#ifndef ORBISK_EXE
#error "ORBISK_EXE must name the program under test"
#endif

namespace testx {
namespace {

std::string MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orbisk-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A desktop whose portal asks in a dialog (GNOME's) has been answered once by the bed; its
// grant stands in for the user's first answer, unless the test brings a choice of its own.
std::string WithBedGrant(const std::string& ini) {
    const char* token = std::getenv("ORBISK_TEST_RESTORE_TOKEN");
    if (!token || !*token || ini.find("[ScreenCast]") != std::string::npos) return ini;
    return ini + "\n[ScreenCast]\nRestoreToken=" + token + "\n";
}

}  // namespace

MagnifierSession::MagnifierSession(XSession& x, const std::string& ini) : x_(x), dir_(MakeTempDir()) {
    std::string text = WithBedGrant(ini);
    if (!text.empty()) {
        std::filesystem::create_directories(std::filesystem::path(iniPath()).parent_path());
        std::ofstream(iniPath()) << text;
    }
}

MagnifierSession::~MagnifierSession() {
    process_.reset();
    // The window manager drops the frame a moment after the program has gone; the next
    // session must not capture it, nor find the old window by its name.
    if (frame_) x_.waitUntil([&] { return !x_.geometry(frame_).mapped; });
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void MagnifierSession::setEnvironment(const std::string& name, const std::string& value) {
    environment_.emplace_back(name, value);
}

std::string MagnifierSession::builtExecutable() { return ORBISK_EXE; }

void MagnifierSession::launch() {
    OrbiskProcess::Environment env{{"XDG_CONFIG_HOME", dir_ + "/config"}, {"ORBISK_TRACE", dir_ + "/trace"}};
    env.insert(env.end(), environment_.begin(), environment_.end());
    process_ = std::make_unique<OrbiskProcess>(executable_, std::vector<std::string>{}, env);
}

void MagnifierSession::start() {
    launch();
    bool found = x_.waitUntil([&] {
        top_ = x_.findWindowByName(ORBISK_NAME_VERSION);
        client_ = x_.findWindowByName("orbisk-client");
        return top_ && client_ && x_.geometry(client_).mapped && puts() > 0;
    });
    if (!found) throw std::runtime_error("the magnifier window did not appear: " + process_->stderrText());
    frame_ = x_.topLevelOf(top_);
    // Input sent before the window manager has made the window active goes elsewhere.
    if (x_.windowManagerRunning() && !x_.waitUntil([&] { return x_.activeWindow() == top_; }))
        throw std::runtime_error("the magnifier window did not become active");
    // Without an EWMH window manager (twm) there is no active window to wait for: the keys go
    // where the server has the focus, which the program asks for as its window maps. A window
    // manager that gives the focus to the pointer's window may never give it; tests that type
    // then move the pointer first.
    x_.waitUntil([&] {
        unsigned long f = x_.inputFocus();
        return f > 1 && x_.topLevelOf(f) == frame_;
    }, std::chrono::seconds(2));
    // Exposures from the mapping are handled, so the picture a test looks at is the last one.
    if (!sync()) throw std::runtime_error("the magnifier does not answer");
}

Geometry MagnifierSession::clientGeometry() { return x_.geometry(client_); }

Image MagnifierSession::grabClient() {
    Geometry g = clientGeometry();
    return x_.grabRoot(g.x, g.y, g.width, g.height);
}

bool MagnifierSession::sync() {
    // In rounds of a second, so that a program that has died fails the test at once, saying why,
    // rather than at the deadline.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (process_ && process_->running()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (x_.syncWith(top_, std::min<std::chrono::milliseconds>(left, std::chrono::seconds(1)))) return true;
    }
    if (process_ && !reportedExit_) {
        reportedExit_ = true;
        std::fprintf(stderr, "the magnifier has exited (status %d): %s\n", process_->waitExit({}).value_or(-1),
                     process_->stderrText().c_str());
    }
    return false;
}

std::string MagnifierSession::title() { return x_.windowName(top_); }

std::vector<std::string> MagnifierSession::trace() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadText(dir_ + "/trace"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> MagnifierSession::messages(unsigned message) const {
    char code[16];
    std::snprintf(code, sizeof code, " 0x%04x ", message);
    std::vector<std::string> out;
    for (const std::string& line : trace())
        if (line.rfind("msg ", 0) == 0 && line.find(code) != std::string::npos) out.push_back(line);
    return out;
}

int MagnifierSession::puts() const {
    int n = 0;
    for (const std::string& line : trace()) n += line.rfind("put ", 0) == 0;
    return n;
}

int MagnifierSession::paints() const {
    int n = 0;
    for (const std::string& line : trace()) n += line.rfind("put ", 0) == 0 || line.rfind("kept ", 0) == 0;
    return n;
}

std::vector<Area> MagnifierSession::grabs() const {
    std::vector<Area> out;
    for (const std::string& line : trace()) {
        Area a;
        if (std::sscanf(line.c_str(), "grab %d %d %d %d", &a.x, &a.y, &a.width, &a.height) == 4) out.push_back(a);
    }
    return out;
}

bool MagnifierSession::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    return x_.waitUntil(condition, deadline);
}

unsigned long MagnifierSession::waitForDialog(const char* title) {
    unsigned long dialog = 0;
    const bool up = waitFor([&] {
        dialog = x_.findWindowByName(title);
        const unsigned long focus = x_.inputFocus();
        return dialog && x_.geometry(dialog).mapped && focus > 1 && x_.topLevelOf(focus) == x_.topLevelOf(dialog);
    });
    return up ? dialog : 0;
}

std::string MagnifierSession::iniPath() const { return dir_ + "/config/Tamarholt/orbisk.ini"; }

std::string MagnifierSession::readIni() const { return ReadText(iniPath()); }

std::string IniValue(const std::string& ini, const std::string& key) {
    std::istringstream in(ini);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
}

}  // namespace testx
