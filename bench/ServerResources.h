// What the X server holds for one client connection, counted by resource type through the
// X-Resource extension, so that a long run can show whether a connection's resources grow.
// Include this only in .cpp files, after any Qt header.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <string>

class ServerResources {
public:
    using Counts = std::map<std::string, long>;  // by the type's atom name

    // The resources of the client whose id range holds `id`, asked over `query` (any
    // connection to the same server). Not Known() without the extension or such a client.
    ServerResources(Display* query, XID id);

    bool Known() const { return known_; }
    long Total() const;
    unsigned long PixmapBytes() const { return pixmapBytes_; }
    // The types there are more of now than in `before`, by how many more.
    Counts GrownSince(const ServerResources& before) const;

private:
    bool known_ = false;
    Counts counts_;
    unsigned long pixmapBytes_ = 0;
};
