#include "platform/x11/ContentIds.h"

#include <map>
#include <utility>

#include "platform/x11/BackendState.h"

namespace contentid {

struct Names {
    using Key = std::pair<std::uint64_t, std::vector<long>>;
    std::uint64_t next = 1;
    // Two generations: a pair asked for again moves to the newer one, and the older one goes
    // when the newer fills up, so a picture that recurs every tick keeps its name for good.
    std::map<Key, std::uint64_t> newer, older;
};

namespace {

constexpr std::size_t kGeneration = 32;

Names& N() { return x11backend::Part(&x11backend::State::contentIds); }

}  // namespace

std::uint64_t Fresh() { return N().next++; }

std::uint64_t Derive(std::uint64_t parent, const std::vector<long>& steps) {
    if (!parent) return 0;
    Names& names = N();
    Names::Key key{parent, steps};
    if (auto it = names.newer.find(key); it != names.newer.end()) return it->second;
    if (names.newer.size() >= kGeneration) names.older = std::exchange(names.newer, {});
    std::uint64_t name = 0;
    if (auto it = names.older.find(key); it != names.older.end()) {
        name = it->second;
        names.older.erase(it);
    } else {
        name = Fresh();
    }
    names.newer.emplace(std::move(key), name);
    return name;
}

}  // namespace contentid

void x11backend::Free(contentid::Names* part) { delete part; }
