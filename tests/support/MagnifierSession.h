// One run of the real program on the test display: a fresh settings folder (optionally seeded),
// a trace of what the layer dispatched and painted, and the program's windows found.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/OrbiskProcess.h"
#include "tests/support/ScreenModel.h"
#include "tests/support/XSession.h"

namespace testx {

class MagnifierSession {
public:
    // ini: the settings file's text before start; empty leaves the store empty.
    explicit MagnifierSession(XSession& x, const std::string& ini = "");
    ~MagnifierSession();

    // Before start(): more environment for the program, and another copy of it to run.
    void setEnvironment(const std::string& name, const std::string& value);
    void setExecutable(const std::string& path) { executable_ = path; }
    // The program under test, as built.
    static std::string builtExecutable();

    // Starts the program and waits until its window is mapped, painted once and active.
    void start();
    // Starts it and returns at once, for what happens while it comes up.
    void launch();
    unsigned long top() const { return top_; }
    unsigned long client() const { return client_; }
    Geometry clientGeometry();
    Image grabClient();
    std::string title();

    std::vector<std::string> trace() const;
    // Lines of the trace for one message ("msg <window> 0x0114 ..."), in order.
    std::vector<std::string> messages(unsigned message) const;
    int puts() const;  // images put onto the client area so far
    // Paints that reached the put, including those the layer left out since the window
    // already showed that picture.
    int paints() const;
    std::vector<Area> grabs() const;  // screen areas read, in order
    // Returns once the program has handled all input sent before; false if it hangs or has exited.
    bool sync();
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // One of the program's dialogs, by its title, once it is mapped and has the keyboard focus:
    // its window is named before it maps, and keys sent sooner reach the window below. 0 if it
    // does not come.
    unsigned long waitForDialog(const char* title);

    std::string iniPath() const;
    std::string readIni() const;
    OrbiskProcess& process() { return *process_; }

private:
    XSession& x_;
    std::string dir_;
    std::unique_ptr<OrbiskProcess> process_;
    OrbiskProcess::Environment environment_;
    std::string executable_ = builtExecutable();
    unsigned long top_ = 0;
    unsigned long client_ = 0;
    unsigned long frame_ = 0;
    bool reportedExit_ = false;
};

// The settings file's value for a key, or "" when it is not there.
std::string IniValue(const std::string& ini, const std::string& key);

}  // namespace testx
