/*
 * Spawns a program with a merged environment and its stderr sent to a temporary file, then follows
 * it by polling. reap() collects the child and keeps its exit in status_, which running(),
 * waitExit() and kill() then share, so they still answer after the child has gone. The CPU-time
 * and signal waits read the kernel's figures for the pid, and give up when the child ends or ten
 * seconds pass.
 */
#include "tests/support/OrbiskProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testx {
namespace {

std::vector<std::string> mergedEnvironment(const OrbiskProcess::Environment& extra) {
    // The map holds each name once, so extras written after the inherited entries replace them,
    // and the last of two extras with one name wins.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // Splitting at the first '=' keeps later ones in the value: "A=b=c" gives "A" and "b=c".
        auto eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : extra)
        merged[key] = value;
    std::vector<std::string> result;
    for (const auto& [key, value] : merged)
        result.push_back(key + "=" + value);
    return result;
}

// The result points into the strings' own buffers, so the vector passed in must stay alive and
// unchanged until the spawn is done. The closing null marks the end of the array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

std::string makeStderrFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/orbisk-stderr.XXXXXX";
    // mkstemp writes the name it chose over the X's, so path is the real file afterwards.
    int fd = mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error("OrbiskProcess: cannot create a file for stderr: " + std::string(std::strerror(errno)));
    close(fd);
    return path;
}

}  // namespace

OrbiskProcess::OrbiskProcess(const std::string& executable, const std::vector<std::string>& args,
                             const Environment& env)
    : stderrPath_(makeStderrFile()) {
    std::vector<std::string> argStrings{executable};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = mergedEnvironment(env);
    auto argv = pointers(argStrings);
    auto envp = pointers(envStrings);

    // A child waiting on the terminal would hang the test, so stdin is empty.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    int rc = posix_spawn(&pid_, executable.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // The destructor doesn't run for a constructor that throws, so the file is removed here.
        unlink(stderrPath_.c_str());
        throw std::runtime_error("OrbiskProcess: cannot start " + executable + ": " + std::strerror(rc));
    }
}

OrbiskProcess::~OrbiskProcess() {
    kill();
    unlink(stderrPath_.c_str());
}

pid_t OrbiskProcess::pid() const { return pid_; }

bool OrbiskProcess::reap(int options) {
    // A child can be collected just once; afterwards its pid may belong to another process, so the
    // stored status answers instead.
    if (status_)
        return true;
    int raw = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &raw, options);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG, waitpid returns 0 while the child is still running.
    if (r != pid_)
        return false;
    // An exit with 3 gives 3; a death by SIGKILL, signal 9, gives 137.
    status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
    return true;
}

bool OrbiskProcess::running() { return !reap(WNOHANG); }

std::optional<int> OrbiskProcess::waitExit(std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    // The child is polled before the clock is looked at, so a deadline of zero still collects one
    // that has already ended.
    while (!reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

std::optional<std::chrono::nanoseconds> OrbiskProcess::cpuTime() const {
    clockid_t clock;
    timespec now{};
    // The clock goes away with the process.
    if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &now) != 0) return std::nullopt;
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool OrbiskProcess::holds(int sig) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    // Signal n is bit n - 1 of the mask: SIGTERM, 15, is 0x4000.
    const unsigned long long bit = 1ull << (sig - 1);
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigCgt:", 0) == 0)
            if (std::strtoull(line.c_str() + 7, nullptr, 16) & bit) return true;
    return false;
}

void OrbiskProcess::waitCpuTime(std::chrono::nanoseconds used) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (std::optional<std::chrono::nanoseconds> t; (t = cpuTime()) && *t < used;) {
        // An ended child's time no longer grows, so running() is checked to leave before the
        // deadline.
        if (std::chrono::steady_clock::now() >= end || !running()) return;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

std::optional<std::chrono::nanoseconds> OrbiskProcess::waitSignalHeld(int sig) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end && running()) {
        if (holds(sig)) return cpuTime();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return std::nullopt;
}

void OrbiskProcess::kill(std::chrono::milliseconds grace) {
    // An uncollected child keeps its pid, so the signals below can't reach a stranger.
    if (!running())
        return;
    ::kill(pid_, SIGTERM);
    if (waitExit(grace))
        return;
    ::kill(pid_, SIGKILL);
    // SIGKILL can't be caught or held back, so this wait may block; it leaves no zombie and fills
    // status_.
    reap(0);
}

std::string OrbiskProcess::stderrText() const {
    std::ifstream in(stderrPath_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testx
