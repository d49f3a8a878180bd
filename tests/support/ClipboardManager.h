// A clipboard manager as desktops run one: it owns CLIPBOARD_MANAGER, and when a program that
// owns the clipboard ends and asks it to (SAVE_TARGETS), it takes every type the program
// offers before it answers. An X client of its own, on a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace testx {

class ClipboardManager {
public:
    // Owns CLIPBOARD_MANAGER when it returns; throws std::runtime_error otherwise.
    ClipboardManager();
    ~ClipboardManager();
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    // What the last hand-off gave, by target; empty before the first one has ended.
    std::map<std::string, std::string> saved() const;

private:
    struct Connection;
    void run();

    std::unique_ptr<Connection> connection_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> saved_;
    std::thread thread_;
};

}  // namespace testx
