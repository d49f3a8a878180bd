// A helper program run as a child and driven one line at a time: each command written to its
// stdin is answered by lines on its stdout, the last "ok" or "error: ...".
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testx {

class LineChild {
public:
    // Starts argv[0] with argv and waits for its first line, which must be "ready". Throws
    // std::runtime_error when it does not come.
    explicit LineChild(const std::vector<std::string>& argv);
    ~LineChild();
    LineChild(const LineChild&) = delete;
    LineChild& operator=(const LineChild&) = delete;

    // The lines before "ok"; throws when the answer is an error or the child has gone.
    std::vector<std::string> ask(const std::string& command);

private:
    void stop();
    std::string readLine();

    pid_t pid_ = -1;
    std::FILE* in_ = nullptr;   // the child's stdin
    std::FILE* out_ = nullptr;  // its stdout
};

}  // namespace testx
