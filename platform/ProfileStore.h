// The per-user profile: an INI file with one integer per key. Reading never fails loudly: a value
// that is missing, not a whole number or beyond 32 bits is simply absent. Writing replaces the
// file atomically, so a failed write leaves the older file whole; a symbolic link is written
// through, and a file without its owner's write bit is left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::optional<int> ParseProfileInt(std::string_view text);
std::optional<std::string> FindIniValue(std::string_view ini, std::string_view section, std::string_view key);
std::string SetIniValue(std::string_view ini, std::string_view section, std::string_view key,
                        std::string_view value);

class ProfileStore {
public:
    explicit ProfileStore(std::string path) : m_path(std::move(path)) {}

    // Opening creates a missing directory and file, for reading as well as for writing.
    std::optional<int> Read(std::string_view section, std::string_view key) const;
    bool Write(std::string_view section, std::string_view key, int value) const;
    // Text values, for state kept beside the settings in a section of its own.
    std::optional<std::string> ReadText(std::string_view section, std::string_view key) const;
    bool WriteText(std::string_view section, std::string_view key, std::string_view value) const;
    // The whole file's text (empty when there is none yet), and its atomic replacement.
    bool Load(std::string* text) const;
    bool Replace(const std::string& text) const;
    // The file was made read-only by its owner, so Replace leaves it alone.
    bool ReadOnly() const;
    const std::string& Path() const { return m_path; }

private:
    void Open() const;
    std::string m_path;
};
