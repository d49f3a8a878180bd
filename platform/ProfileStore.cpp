#include "platform/ProfileStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Editors on other systems start a UTF-8 file with a byte-order mark; it is not part of the
// first line, and a save keeps it.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool SkipBom(std::string_view* text) {
    if (!text->starts_with(kBom)) return false;
    text->remove_prefix(kBom.size());
    return true;
}

// The carriage return counts as blank, so lines ending in CR LF match too. The result is a view
// into the caller's text.
std::string_view Trim(std::string_view s) {
    const char* ws = " \t\r";
    std::size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// The views point into text, which must outlive them. A final newline adds no empty line: "a\n"
// gives one line, "a\n\n" gives "a" and an empty one.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

bool IsSection(std::string_view line, std::string_view* name) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
    *name = Trim(line.substr(1, line.size() - 2));
    return true;
}

// Splits at the first '=', so "k=a=b" has the value "a=b". The key must match exactly, case
// included.
bool IsKey(std::string_view line, std::string_view key, std::string_view* value) {
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != key) return false;
    *value = Trim(line.substr(eq + 1));
    return true;
}

bool ReadFile(const std::string& path, std::string* text) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file passes this test and yields empty text.
    if (in.bad()) return false;
    *text = ss.str();
    return true;
}

// One write may take only part of the text, so the loop goes on from where it stopped and retries
// after a signal.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The mode the file has, or what a new file gets under the umask. mkstemp makes its file 0600,
// which the rename would otherwise carry over.
mode_t ModeFor(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
    // The mask can only be read by setting it, so it is put back at once. A mask of 077 turns 0644
    // into 0600.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

// The file a write lands in: through symbolic links the file they lead to, so that a link kept
// by a dotfiles manager stays a link. Empty for a loop of links.
std::string Target(const std::string& path) {
    constexpr int kMaxHops = 40;  // as the kernel allows
    fs::path p = path;
    for (int hop = 0; hop < kMaxHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(p, ec)) return p.string();
        fs::path next = fs::read_symlink(p, ec);
        if (ec) return {};
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return {};
}

// A file without the owner's write bit was made read-only on purpose: even where the folder
// would let a rename through, or for root, it is left as it is.
bool MadeReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// Writes a temporary file beside the old one and renames it over it.
bool ReplaceFile(const std::string& path, const std::string& text) {
    // The temporary file lies in the same directory because a rename cannot cross file systems.
    // mkstemp writes the real name into tmp.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    // The data is synced before the rename, so the final name does not come to stand for unwritten
    // content after a crash.
    bool ok = ::fchmod(fd, ModeFor(path)) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    // close comes first in the condition so that it runs even when an earlier step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmp.c_str(), path.c_str()) == 0) return true;
    ::unlink(tmp.c_str());
    return false;
}

}  // namespace

std::optional<int> ParseProfileInt(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The number must fill the whole text: "12px" and "" give nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<std::string> FindIniValue(std::string_view ini, std::string_view section, std::string_view key) {
    SkipBom(&ini);
    bool inSection = false;
    for (std::string_view line : Lines(ini)) {
        std::string_view name, value;
        if (IsSection(line, &name))
            inSection = name == section;
        else if (inSection && IsKey(line, key, &value))
            return std::string(value);
    }
    return std::nullopt;
}

std::string SetIniValue(std::string_view ini, std::string_view section, std::string_view key,
                        std::string_view value) {
    std::string entry = std::string(key) + "=" + std::string(value);
    bool bom = SkipBom(&ini);
    std::vector<std::string_view> lines = Lines(ini);
    std::string out;
    bool inSection = false, done = false, sawSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, old;
        if (IsSection(lines[i], &name)) {
            // Leaving our section without having met the key: it goes at the section's end.
            if (inSection && !done) out += entry + "\n", done = true;
            inSection = name == section;
            sawSection = sawSection || inSection;
        } else if (inSection && !done && IsKey(lines[i], key, &old)) {
            out += entry + "\n";
            done = true;
            continue;
        }
        if (i + 1 == lines.size() && lines[i].empty()) break;
        out += std::string(lines[i]) + "\n";
    }
    if (!done) {
        if (!sawSection) out += (out.empty() ? "[" : "\n[") + std::string(section) + "]\n";
        out += entry + "\n";
    }
    return bom ? std::string(kBom) + out : out;
}

void ProfileStore::Open() const {
    std::error_code ec;
    std::filesystem::path p(m_path);
    std::filesystem::create_directories(p.parent_path(), ec);
    if (!std::filesystem::exists(p, ec)) {
        // O_EXCL leaves alone a file that appeared since the check. Errors are not reported here;
        // the read or write that follows fails instead.
        int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) ::close(fd);
    }
}

std::optional<int> ProfileStore::Read(std::string_view section, std::string_view key) const {
    std::optional<std::string> value = ReadText(section, key);
    return value ? ParseProfileInt(*value) : std::nullopt;
}

bool ProfileStore::Write(std::string_view section, std::string_view key, int value) const {
    std::string text;
    // Going on after a failed load would replace the file with this one key and lose the rest.
    if (!Load(&text)) return false;
    return Replace(SetIniValue(text, section, key, std::to_string(value)));
}

std::optional<std::string> ProfileStore::ReadText(std::string_view section, std::string_view key) const {
    Open();
    std::string text;
    if (!ReadFile(m_path, &text)) return std::nullopt;
    return FindIniValue(text, section, key);
}

bool ProfileStore::WriteText(std::string_view section, std::string_view key, std::string_view value) const {
    std::string text;
    if (!Load(&text)) return false;
    return Replace(SetIniValue(text, section, key, value));
}

bool ProfileStore::Load(std::string* text) const {
    Open();
    text->clear();
    std::error_code ec;
    // An absent file counts as loaded, with empty text.
    return !std::filesystem::exists(m_path, ec) || ReadFile(m_path, text);
}

bool ProfileStore::Replace(const std::string& text) const {
    Open();
    std::string target = Target(m_path);
    if (target.empty()) return false;
    return !MadeReadOnly(target) && ReplaceFile(target, text);
}

bool ProfileStore::ReadOnly() const {
    std::string target = Target(m_path);
    return !target.empty() && MadeReadOnly(target);
}
