// Gives a headless compositor's seat a pointer device, so that the compositor's own cursor
// commands (`swaymsg seat - cursor ...`) reach clients. Prints "ready" once the device
// exists, then holds it until stdin closes or a signal ends the process.
#include "virtual-pointer-v1-client.h"

#include <wayland-client.h>

#include <cstdio>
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

int main() {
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
  // The device lives as long as the connection: wait for stdin to close.
  int c;
  while ((c = std::getchar()) != EOF) {
  }
  return 0;
}
