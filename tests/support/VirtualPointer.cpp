#include "tests/support/VirtualPointer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace testx {

VirtualPointer::VirtualPointer(int desktopWidth, int desktopHeight) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        throw std::runtime_error("no pipe");
    }
    std::string w = std::to_string(desktopWidth), h = std::to_string(desktopHeight);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execl(ORBISK_VIRTUAL_POINTER, ORBISK_VIRTUAL_POINTER, w.c_str(), h.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    if (pid_ < 0 || !in_ || !out_ || readLine() != "ready") {
        stop();
        throw std::runtime_error("the virtual pointer did not come up");
    }
}

VirtualPointer::~VirtualPointer() { stop(); }

void VirtualPointer::stop() {
    // Closing stdin ends the client, and its device goes with its connection.
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    in_ = out_ = nullptr;
    if (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status, 0);
        }
    }
    pid_ = -1;
}

void VirtualPointer::move(int x, int y, int desktopWidth, int desktopHeight) {
    send("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(desktopWidth) + " " +
         std::to_string(desktopHeight));
}
void VirtualPointer::press() { send("press"); }
void VirtualPointer::release() { send("release"); }

void VirtualPointer::send(const std::string& command) {
    if (std::fprintf(in_, "%s\n", command.c_str()) < 0 || std::fflush(in_) != 0 || readLine() != "ok")
        throw std::runtime_error("the virtual pointer did not take: " + command);
}

std::string VirtualPointer::readLine() {
    char line[64];
    if (!std::fgets(line, sizeof line, out_)) return "";
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace testx
