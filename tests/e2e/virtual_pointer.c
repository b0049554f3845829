// A pointer for a headless Wayland compositor, whose seat has none: reads commands from
// stdin, one a line, and sends them through the compositor's virtual-pointer protocol.
//
//   move X Y W H    the pointer to (X, Y) of a W x H layout (absolute motion)
//   by DX DY        relative motion
//   click [BUTTON]  press and release, BUTTON a Linux input code (left: 272)
//   press BUTTON / release BUTTON
//
// Every command ends with a frame and a round trip, so it has reached the compositor when
// the next line is read; "sync" prints "ok" to stdout after the round trip, for scripts
// that wait. The pointer lives until stdin ends.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-unstable-v1-client-protocol.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void global_added(void* data, struct wl_registry* registry, uint32_t name,
                         const char* interface, uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && seat == NULL)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static uint32_t now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "virtual_pointer: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (manager == NULL) {
    fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  wl_display_roundtrip(display);

  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    char command[32] = "";
    double a = 0, b = 0, c = 0, d = 0;
    const int fields = sscanf(line, "%31s %lf %lf %lf %lf", command, &a, &b, &c, &d);
    if (fields < 1) continue;
    const uint32_t time = now_ms();
    if (strcmp(command, "move") == 0 && fields == 5) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, time, (uint32_t)a, (uint32_t)b,
                                              (uint32_t)c, (uint32_t)d);
    } else if (strcmp(command, "by") == 0 && fields == 3) {
      zwlr_virtual_pointer_v1_motion(pointer, time, wl_fixed_from_double(a),
                                     wl_fixed_from_double(b));
    } else if (strcmp(command, "click") == 0) {
      const uint32_t button = fields >= 2 ? (uint32_t)a : 272;
      zwlr_virtual_pointer_v1_button(pointer, time, button, WL_POINTER_BUTTON_STATE_PRESSED);
      zwlr_virtual_pointer_v1_frame(pointer);
      wl_display_roundtrip(display);
      zwlr_virtual_pointer_v1_button(pointer, now_ms(), button, WL_POINTER_BUTTON_STATE_RELEASED);
    } else if ((strcmp(command, "press") == 0 || strcmp(command, "release") == 0) && fields == 2) {
      zwlr_virtual_pointer_v1_button(pointer, time, (uint32_t)a,
                                     strcmp(command, "press") == 0
                                         ? WL_POINTER_BUTTON_STATE_PRESSED
                                         : WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (strcmp(command, "sync") != 0) {
      fprintf(stderr, "virtual_pointer: unknown command: %s", line);
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "virtual_pointer: the compositor went away\n");
      return 1;
    }
    if (strcmp(command, "sync") == 0) {
      printf("ok\n");
      fflush(stdout);
    }
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
