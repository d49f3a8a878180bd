/*
 * Starts a helper over two pipes and turns its line protocol into calls. The constructor blocks
 * until the child says "ready"; after that ask() sends one command and reads up to its closing
 * "ok". stop() serves both the destructor and a failed start, and resets the members so that a
 * second call finds nothing left to do.
 */
#include "tests/support/LineChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace testx {

LineChild::LineChild(const std::vector<std::string>& argv) {
    int toChild[2], fromChild[2];
    // The copies dup2 makes don't carry close-on-exec, so the helper keeps just its stdin and
    // stdout. Were it to inherit the write end of its own stdin, it would never see that input
    // end.
    if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        throw std::runtime_error("no pipe");
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execv(args[0], args.data());
        // A failed exec leaves by _exit, so the stdio buffers and exit handlers copied from the
        // parent don't run twice.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, reading from a dead child would block instead of
    // reporting end of file.
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    if (pid_ < 0 || !in_ || !out_ || readLine() != "ready") {
        stop();
        throw std::runtime_error(argv[0] + " did not come up");
    }
}

LineChild::~LineChild() { stop(); }

void LineChild::stop() {
    // Closing stdin ends a child that reads it; one that only draws gets a TERM.
    if (in_) std::fclose(in_);
    in_ = nullptr;
    if (pid_ > 0) {
        int status = 0;
        kill(pid_, SIGTERM);
        waitpid(pid_, &status, 0);
    }
    if (out_) std::fclose(out_);
    out_ = nullptr;
    pid_ = -1;
}

std::vector<std::string> LineChild::ask(const std::string& command) {
    if (!in_ || std::fprintf(in_, "%s\n", command.c_str()) < 0 || std::fflush(in_) != 0)
        throw std::runtime_error("the helper has gone: " + command);
    std::vector<std::string> lines;
    for (;;) {
        std::string line = readLine();
        if (line == "ok") return lines;
        // readLine() gives "" at end of file, so a child that has gone ends the loop here.
        if (line.empty() || line.rfind("error", 0) == 0) throw std::runtime_error(command + ": " + line);
        lines.push_back(line);
    }
}

std::string LineChild::readLine() {
    char line[256];
    if (!out_ || !std::fgets(line, sizeof line, out_)) return "";
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace testx
