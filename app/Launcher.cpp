// What the user starts. The program itself needs Qt, the X libraries and PipeWire, which the
// dynamic loader takes ten milliseconds and more to bring in, and until its handlers are in
// place a SIGTERM, SIGINT or SIGHUP would end it with the signal's default. This executable
// loads next to nothing: it holds those signals back at once and starts the program, which
// takes them as soon as its handlers are in, a signal that came meanwhile included. Only C
// library calls, so that nothing else is loaded.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>

namespace {

// Where the program lies from this executable's folder: installed, and in the build tree.
constexpr const char* kProgram[] = {ORBISK_INSTALLED_PROGRAM, ORBISK_BUILT_PROGRAM};

}  // namespace

int main(int argc, char** argv) {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, nullptr);

    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0 && argc > 0) {
        self[n] = '\0';
        // The program finds its help file and its name from argv[0]: this executable's path.
        argv[0] = self;
        char program[PATH_MAX];
        size_t folder = static_cast<size_t>(strrchr(self, '/') - self);
        for (const char* relative : kProgram)
            if (snprintf(program, sizeof program, "%.*s/%s", static_cast<int>(folder), self, relative) <
                static_cast<int>(sizeof program))
                execv(program, argv);
    }
    sigprocmask(SIG_UNBLOCK, &held, nullptr);
    fprintf(stderr, "orbisk: cannot start the program (%s) beside %s\n", strerror(errno), n > 0 ? self : "orbisk");
    return 1;
}
