/*
 * Finds the process of the X server named by DISPLAY and adds up the CPU time of its threads from
 * /proc. The search runs once, when Server() is first called, and later readings reuse that
 * process id. ServerMeter takes a reading when constructed and another when destroyed, so its
 * lifetime must enclose the benchmark loop it measures.
 */
#include "bench/ServerClock.h"

#include <dirent.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

ServerClock::ServerClock() {
    const char* display = std::getenv("DISPLAY");
    const char* colon = display ? std::strchr(display, ':') : nullptr;
    if (!colon) return;
    // atoi stops at the screen suffix, so ":1.0" gives "1" and the lock file /tmp/.X1-lock.
    std::string number = std::to_string(std::atoi(colon + 1));
    std::ifstream lock("/tmp/.X" + number + "-lock");
    if (lock >> pid_) return;
    pid_ = FindByArgument(":" + number);
}

double ServerClock::Seconds() const {
    double total = 0;
    std::string dir = "/proc/" + std::to_string(pid_) + "/task";
    DIR* tasks = opendir(dir.c_str());
    if (!tasks) return 0;
    while (dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream stat(dir + "/" + e->d_name + "/schedstat");
        unsigned long long ns = 0;
        // The first schedstat field is nanoseconds spent running. A thread that ended since the
        // directory was read fails here and adds nothing.
        if (stat >> ns) total += static_cast<double>(ns) * 1e-9;
    }
    closedir(tasks);
    return total;
}

long ServerClock::FindByArgument(const std::string& name) {
    DIR* proc = opendir("/proc");
    if (!proc) return 0;
    long found = 0;
    while (dirent* e = readdir(proc)) {
        long pid = std::atol(e->d_name);
        // Entries that are not processes, such as "self", convert to 0.
        if (pid <= 0) continue;
        std::ifstream file("/proc/" + std::string(e->d_name) + "/cmdline");
        std::string arg0, arg;
        // Arguments in cmdline are separated by NUL bytes; kernel threads have an empty one and
        // are skipped.
        if (!std::getline(file, arg0, '\0')) continue;
        std::string exe = arg0.substr(arg0.find_last_of('/') + 1);
        if (exe != "Xvfb" && exe != "Xorg" && exe != "X") continue;
        while (!found && std::getline(file, arg, '\0'))
            if (arg == name) found = pid;
        if (found) break;
    }
    closedir(proc);
    return found;
}

const ServerClock& Server() {
    static const ServerClock clock;
    return clock;
}

ServerMeter::ServerMeter(benchmark::State& state) : state_(state), start_(Server().Seconds()) {}

ServerMeter::~ServerMeter() {
    // kAvgIterations divides the difference by the iteration count: 1.5 s over 300 iterations
    // reports 0.005.
    if (Server().Known() && !state_.error_occurred())
        state_.counters["server_cpu"] = benchmark::Counter(Server().Seconds() - start_, benchmark::Counter::kAvgIterations);
}
