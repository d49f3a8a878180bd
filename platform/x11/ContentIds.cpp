#include "platform/x11/ContentIds.h"

#include <map>
#include <utility>

namespace contentid {
namespace {

using Key = std::pair<std::uint64_t, std::vector<long>>;

std::uint64_t g_next = 1;
// Two generations: a pair asked for again moves to the newer one, and the older one goes when
// the newer fills up, so a picture that recurs every tick keeps its name for good.
std::map<Key, std::uint64_t> g_newer, g_older;
constexpr std::size_t kGeneration = 32;

}  // namespace

std::uint64_t Fresh() { return g_next++; }

std::uint64_t Derive(std::uint64_t parent, const std::vector<long>& steps) {
    if (!parent) return 0;
    Key key{parent, steps};
    if (auto it = g_newer.find(key); it != g_newer.end()) return it->second;
    if (g_newer.size() >= kGeneration) g_older = std::exchange(g_newer, {});
    std::uint64_t name = 0;
    if (auto it = g_older.find(key); it != g_older.end()) {
        name = it->second;
        g_older.erase(it);
    } else {
        name = Fresh();
    }
    g_newer.emplace(std::move(key), name);
    return name;
}

}  // namespace contentid
