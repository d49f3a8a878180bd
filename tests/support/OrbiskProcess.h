// Runs the program under test as a child process, with its stderr kept for the test to read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testx {

class OrbiskProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    // Starts `executable` with `args` (argv[0] is the path); `env` adds to or overrides the
    // current environment. Throws std::runtime_error if the child cannot be started.
    explicit OrbiskProcess(const std::string& executable, const std::vector<std::string>& args = {},
                           const Environment& env = {});
    ~OrbiskProcess();  // kills a child still running
    OrbiskProcess(const OrbiskProcess&) = delete;
    OrbiskProcess& operator=(const OrbiskProcess&) = delete;

    pid_t pid() const;
    bool running();
    // The exit code, or 128 + the signal that ended it; nullopt if still running at the deadline.
    std::optional<int> waitExit(std::chrono::milliseconds deadline);
    // Returns once the child has had `used` of CPU time, or has ended, or after 10 s of the clock.
    void waitCpuTime(std::chrono::nanoseconds used);
    // The CPU time the child had used when it was first seen holding `sig` back or catching it;
    // nullopt if it ended first or did neither within 10 s of the clock.
    std::optional<std::chrono::nanoseconds> waitSignalHeld(int sig);
    // SIGTERM, then SIGKILL if the child has not gone within `grace`.
    void kill(std::chrono::milliseconds grace = std::chrono::seconds(3));
    std::string stderrText() const;

private:
    bool reap(int options);
    std::optional<std::chrono::nanoseconds> cpuTime() const;
    bool holds(int sig) const;

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string stderrPath_;
};

}  // namespace testx
