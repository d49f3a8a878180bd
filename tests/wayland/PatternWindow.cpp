// A full-screen window on every output of a Wayland desktop, showing the tests' pattern: each
// pixel's colour encodes its own desktop coordinates, so a wrong offset or a smoothed pixel
// shows. It draws the output's own pixels (a buffer at the output's scale), placed at the
// output's position. Prints "ready" once every output shows its picture, then runs until killed.
#include "xdg-shell-client.h"

#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Red and green carry the low eight bits of x and y; blue packs bits 8 to 11 of x into its high
// half and those of y into its low half. At (300, 5), x is 0x12C, so red is 0x2C, green 0x05, blue
// 0x10: 0x2C0510. Colours repeat every 4096 pixels along each axis.
uint32_t PatternPixel(int x, int y) {
  uint32_t r = x & 0xFF, g = y & 0xFF;
  uint32_t b = ((x >> 8) & 0x0F) << 4 | ((y >> 8) & 0x0F);
  return r << 16 | g << 8 | b;
}

struct Output {
  wl_output* output = nullptr;
  int x = 0, y = 0, scale = 1;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  // Both stay 0 until a configure brings a positive size, and onSurfaceConfigure draws nothing
  // before then.
  int width = 0, height = 0;  // logical, from the last configure
  bool shown = false;
};

struct App {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  // Held by pointer because the listeners keep each Output's raw address, which must survive the
  // vector growing.
  std::vector<std::unique_ptr<Output>> outputs;
};

void onGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {
  auto* o = static_cast<Output*>(data);
  o->x = x;
  o->y = y;
}
void onMode(void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {}
void onDone(void*, wl_output*) {}
void onScale(void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = factor; }
void onName(void*, wl_output*, const char*) {}
const wl_output_listener outputListener{onGeometry, onMode, onDone, onScale, onName, onName};

// A client that leaves pings unanswered may be treated as hung.
void onPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener wmBaseListener{onPing};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  auto* app = static_cast<App*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    app->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    app->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    app->wmBase = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
    xdg_wm_base_add_listener(app->wmBase, &wmBaseListener, nullptr);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto o = std::make_unique<Output>();
    // Never asks for more than the compositor offers, which would be a protocol error. Scale
    // events start at version 2; with version 1 the scale stays 1.
    o->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, version < 2 ? version : 2));
    wl_output_add_listener(o->output, &outputListener, o.get());
    app->outputs.push_back(std::move(o));
  }
}
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

// Lets Draw reach the shared-memory global, since the listeners hand it just an Output.
App* theApp = nullptr;

// The buffer holds the output's own pixels; its position on the desktop is in those pixels too.
bool Draw(Output* o) {
  // A 1280x720 logical size at scale 2 gives a 2560x1440 buffer with a stride of 10240 bytes.
  int w = o->width * o->scale, h = o->height * o->scale, stride = w * 4;
  size_t size = static_cast<size_t>(stride) * h;
  int fd = memfd_create("pattern", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    close(fd);
    return false;
  }
  auto* px = static_cast<uint32_t*>(map);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = PatternPixel(o->x + x, o->y + y);
  munmap(map, size);
  wl_shm_pool* pool = wl_shm_create_pool(theApp->shm, fd, static_cast<int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory alive, and the descriptor was duplicated when the request
  // was queued, so both handles can go now.
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_set_buffer_scale(o->surface, o->scale);
  wl_surface_attach(o->surface, buffer, 0, 0);
  // Damage is in surface coordinates, hence the logical size and not w and h.
  wl_surface_damage(o->surface, 0, 0, o->width, o->height);
  wl_surface_commit(o->surface);
  o->shown = true;
  return true;
}

void onToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* o = static_cast<Output*>(data);
  // Zero means the compositor leaves the size to the client; the last known size is kept.
  if (width > 0 && height > 0) {
    o->width = width;
    o->height = height;
  }
}
void onToplevelClose(void*, xdg_toplevel*) {}
void onBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener toplevelListener{onToplevelConfigure, onToplevelClose, onBounds, onCapabilities};

// Ends a configure sequence: onToplevelConfigure has already stored the size. The ack must come
// before the commit in Draw, and each later configure redraws.
void onSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* o = static_cast<Output*>(data);
  xdg_surface_ack_configure(surface, serial);
  if (o->width > 0 && !Draw(o)) std::fprintf(stderr, "pattern-window: no buffer\n");
}
const xdg_surface_listener surfaceListener{onSurfaceConfigure};

struct DisplayCloser {
  void operator()(wl_display* d) const { wl_display_disconnect(d); }
};

}  // namespace

int main() {
  std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) {
    std::fprintf(stderr, "pattern-window: no Wayland display\n");
    return 1;
  }
  App app;
  theApp = &app;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &registryListener, &app);
  // The first round trip announces the globals and onGlobal binds them; the outputs' own events
  // can arrive only after those binds, so a second is needed.
  wl_display_roundtrip(display.get());
  wl_display_roundtrip(display.get());  // the outputs' geometry and scale
  if (!app.compositor || !app.shm || !app.wmBase || app.outputs.empty()) {
    std::fprintf(stderr, "pattern-window: the compositor lacks a global this needs\n");
    return 1;
  }
  for (auto& o : app.outputs) {
    o->surface = wl_compositor_create_surface(app.compositor);
    o->xdgSurface = xdg_wm_base_get_xdg_surface(app.wmBase, o->surface);
    xdg_surface_add_listener(o->xdgSurface, &surfaceListener, o.get());
    o->toplevel = xdg_surface_get_toplevel(o->xdgSurface);
    xdg_toplevel_add_listener(o->toplevel, &toplevelListener, o.get());
    xdg_toplevel_set_title(o->toplevel, "orbisk-pattern");
    xdg_toplevel_set_fullscreen(o->toplevel, o->output);
    // This commit has no buffer: it asks for the first configure, and attaching one earlier would
    // be a protocol error.
    wl_surface_commit(o->surface);
  }
  bool ready = false;
  while (wl_display_dispatch(display.get()) >= 0) {
    // Dispatching goes on after "ready" so that pings and new configures still get answers.
    if (ready) continue;
    ready = true;
    for (auto& o : app.outputs) ready = ready && o->shown;
    if (ready) {
      // shown means only that the commit was queued; this waits until the compositor has processed
      // it.
      wl_display_roundtrip(display.get());
      std::printf("ready\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
