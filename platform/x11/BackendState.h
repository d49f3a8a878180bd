// What the Xlib backend keeps between calls, in one object. Each part's record is defined beside
// the code that keeps it and made on its first use; the object owns them all.
// Include this only in the backend's .cpp files.
#pragma once

#include <memory>

namespace xconn { struct Connection; }
namespace bufferaccess { struct Caches; }
namespace compositor { struct Watch; }
namespace contentid { struct Names; }
namespace damage { struct Following; }
namespace deferred { struct Waiting; }
namespace displayfigure { struct Figure; }
namespace pixelpool { struct Pool; }
namespace rootcopy { class Scratch; }
namespace screencopy { struct Record; }
namespace windowevents { struct Watching; }

namespace x11backend {

// Each defined where its record is.
void Free(xconn::Connection* part);
void Free(bufferaccess::Caches* part);
void Free(compositor::Watch* part);
void Free(contentid::Names* part);
void Free(damage::Following* part);
void Free(deferred::Waiting* part);
void Free(displayfigure::Figure* part);
void Free(pixelpool::Pool* part);
void Free(rootcopy::Scratch* part);
void Free(screencopy::Record* part);
void Free(windowevents::Watching* part);

struct Freer {
    template <class T>
    void operator()(T* part) const {
        Free(part);
    }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

struct State {
    Owned<xconn::Connection> connection;
    Owned<bufferaccess::Caches> caches;
    Owned<compositor::Watch> compositor;
    Owned<contentid::Names> contentIds;
    Owned<damage::Following> damage;
    Owned<deferred::Waiting> deferred;
    Owned<displayfigure::Figure> figure;
    Owned<pixelpool::Pool> pool;
    Owned<rootcopy::Scratch> rootCopy;
    Owned<screencopy::Record> screenCopy;
    Owned<windowevents::Watching> windows;
};

State& Get();

// The part's record, made on first use; from the part's own .cpp, where its type is complete.
template <class T>
T& Part(Owned<T> State::*slot) {
    Owned<T>& part = Get().*slot;
    if (!part) part.reset(new T());
    return *part;
}

}  // namespace x11backend
