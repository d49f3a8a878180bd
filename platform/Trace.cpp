/*
 * Appends trace lines to a file opened once, on the first call. Both writers do nothing without a
 * file, whether the variable is unset or empty or the opening failed.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace trace {
namespace {

std::FILE* File() {
    static std::FILE* file = [] {
        const char* path = std::getenv("ORBISK_TRACE");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

}  // namespace

void Message(const void* window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (std::FILE* f = File()) {
        std::fprintf(f, "msg %p 0x%04x %lu %ld\n", window, message, static_cast<unsigned long>(wParam),
                     static_cast<long>(lParam));
        // Flushed per line, so another process can read it while the program runs.
        std::fflush(f);
    }
}

void Event(const char* what, std::initializer_list<long> values) {
    if (std::FILE* f = File()) {
        std::fputs(what, f);
        for (long v : values) std::fprintf(f, " %ld", v);
        std::fputc('\n', f);
        std::fflush(f);
    }
}

}  // namespace trace
