// CPU seconds the X server has used, summed over its threads; the server does much of the
// copying in every case here, so its share belongs in the cost of a frame.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

class ServerClock {
public:
    ServerClock();
    bool Known() const { return pid_ > 0; }
    long Pid() const { return pid_; }
    double Seconds() const;

private:
    // A server started with -displayfd may leave no lock file: look for the process that was
    // given the display's name on its command line.
    static long FindByArgument(const std::string& name);

    long pid_ = 0;
};

const ServerClock& Server();

// The server's CPU per iteration, as the counter "server_cpu" beside the client's own.
class ServerMeter {
public:
    explicit ServerMeter(benchmark::State& state);
    ~ServerMeter();
    ServerMeter(const ServerMeter&) = delete;
    ServerMeter& operator=(const ServerMeter&) = delete;

private:
    benchmark::State& state_;
    double start_;
};
