// Gives a headless compositor's seat a pointer device and drives it, so that input takes the
// compositor's own path (a held button keeps the surface under it, as a hand's drag does).
// Prints "ready" once the device exists, then reads one command a line from stdin:
//   move X Y     the pointer to (X, Y) of a W x H desktop given as the arguments
//   press        the left button down
//   release      the left button up
// and prints "ok" once the compositor has seen it. Holds the device until stdin closes.
#include "virtual-pointer-v1-client.h"

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Globals {
  zwlr_virtual_pointer_manager_v1* manager = nullptr;
};

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    static_cast<Globals*>(data)->manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}

void onGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{onGlobal, onGlobalRemove};

struct DisplayCloser {
  void operator()(wl_display* d) const { wl_display_disconnect(d); }
};

}  // namespace

// Fake event times: only their order matters to the compositor.
uint32_t Now() {
  static uint32_t t = 0;
  return ++t;
}

bool Run(wl_display* display, zwlr_virtual_pointer_v1* pointer, const char* line, uint32_t w, uint32_t h) {
  constexpr uint32_t kLeftButton = 0x110;  // BTN_LEFT
  unsigned x = 0, y = 0, extentW = w, extentH = h;
  // The extent may come with the move: the desktop grows with each output added.
  if (std::sscanf(line, "move %u %u %u %u", &x, &y, &extentW, &extentH) >= 2)
    zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, extentW, extentH);
  else if (std::strncmp(line, "press", 5) == 0)
    zwlr_virtual_pointer_v1_button(pointer, Now(), kLeftButton, 1);
  else if (std::strncmp(line, "release", 7) == 0)
    zwlr_virtual_pointer_v1_button(pointer, Now(), kLeftButton, 0);
  else
    return false;
  zwlr_virtual_pointer_v1_frame(pointer);
  return wl_display_roundtrip(display) >= 0;
}

int main(int argc, char** argv) {
  uint32_t width = argc > 2 ? std::strtoul(argv[1], nullptr, 10) : 1280;
  uint32_t height = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1024;
  std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) {
    std::fprintf(stderr, "virtual-pointer: no Wayland display\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &registryListener, &globals);
  wl_display_roundtrip(display.get());
  if (!globals.manager) {
    std::fprintf(stderr, "virtual-pointer: the compositor has no virtual-pointer manager\n");
    return 1;
  }
  zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, nullptr);
  wl_display_roundtrip(display.get());
  if (!pointer || wl_display_get_error(display.get()) != 0) return 1;
  std::printf("ready\n");
  std::fflush(stdout);
  char line[128];
  while (std::fgets(line, sizeof line, stdin)) {
    if (!Run(display.get(), pointer, line, width, height)) {
      std::fprintf(stderr, "virtual-pointer: cannot do %s", line);
      return 1;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  return 0;
}
