// The seat's pointer on the Wayland bed: the orbisk-virtual-pointer client run as a child,
// driven line by line. Each call returns once the compositor has handled the input.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace testx {

class VirtualPointer {
public:
    // Throws std::runtime_error when the client cannot start or gets no device.
    VirtualPointer(int desktopWidth, int desktopHeight);
    ~VirtualPointer();
    VirtualPointer(const VirtualPointer&) = delete;
    VirtualPointer& operator=(const VirtualPointer&) = delete;

    // The desktop's size as it is now, all outputs together, in the compositor's coordinates.
    void move(int x, int y, int desktopWidth, int desktopHeight);
    void press();
    void release();

private:
    void stop();
    void send(const std::string& command);
    std::string readLine();

    pid_t pid_ = -1;
    std::FILE* in_ = nullptr;   // the client's stdin
    std::FILE* out_ = nullptr;  // its stdout
};

}  // namespace testx
