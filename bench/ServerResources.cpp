/*
 * Takes a snapshot of what the X server holds for one client, asked through the X-Resource
 * extension and counted by type name. The constructor goes from any id the client owns to its id
 * base, then to its resource counts, and marks the snapshot known only once those are read. Two
 * snapshots are compared with GrownSince.
 */
#include "bench/ServerResources.h"

#include <X11/extensions/XRes.h>

#include <memory>

namespace {

// Xlib allocates the lists and names held here, so they must be released with XFree, not delete.
struct XFreeData {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};
template <typename T>
using XData = std::unique_ptr<T, XFreeData>;

// The resource-id base of the client whose range holds `id`; 0 when there is none (the
// server's own range starts at 0, but ours never does).
XID ClientBase(Display* query, XID id) {
    int count = 0;
    XResClient* raw = nullptr;
    if (!XResQueryClients(query, &count, &raw)) return 0;
    // The mask covers the bits a client varies: with mask 0x1fffff, id 0x400003 reduces to base
    // 0x400000.
    XData<XResClient> clients(raw);
    for (int i = 0; i < count; ++i)
        if ((id & ~clients.get()[i].resource_mask) == clients.get()[i].resource_base) return clients.get()[i].resource_base;
    return 0;
}

std::string TypeName(Display* query, Atom type) {
    XData<char> name(XGetAtomName(query, type));
    return name ? std::string(name.get()) : "atom " + std::to_string(type);
}

}  // namespace

ServerResources::ServerResources(Display* query, XID id) {
    int event = 0, error = 0;
    if (!XResQueryExtension(query, &event, &error)) return;
    XID base = ClientBase(query, id);
    if (!base) return;
    int count = 0;
    XResType* raw = nullptr;
    if (!XResQueryClientResources(query, base, &count, &raw)) return;
    XData<XResType> types(raw);
    for (int i = 0; i < count; ++i) counts_[TypeName(query, types.get()[i].resource_type)] += types.get()[i].count;
    XResQueryClientPixmapBytes(query, base, &pixmapBytes_);
    known_ = true;
}

long ServerResources::Total() const {
    long total = 0;
    for (const auto& [type, n] : counts_) total += n;
    return total;
}

// Types that shrank or stayed level are left out: 5 then 8 gives 3, absent then 2 gives 2, and 8
// then 5 gives no entry.
ServerResources::Counts ServerResources::GrownSince(const ServerResources& before) const {
    Counts grown;
    for (const auto& [type, n] : counts_) {
        auto it = before.counts_.find(type);
        long was = it == before.counts_.end() ? 0 : it->second;
        if (n > was) grown[type] = n - was;
    }
    return grown;
}
