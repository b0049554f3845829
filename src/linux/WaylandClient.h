#pragma once
// WaylandClient: the globals the Wayland drawing paths (WaylandBoardPainter,
// WaylandBlackWindow) use, bound on Qt's own connection to the compositor but on an
// event queue of their own, so that Qt's queue never sees their events and they never
// see Qt's. Events of this queue (buffer releases) are read from the socket by Qt's
// event thread and wait in the queue until Dispatch() hands them out on the GUI thread.
// GUI thread only.

#include <memory>

struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_subcompositor;
struct wl_surface;
struct wp_viewporter;
class QWindow;

class WaylandClient {
 public:
  // The client on Qt's connection, or null when Qt is not on the wayland platform, when
  // VARNOK_QT_PAINTING=1 asks for Qt's painting, or when the compositor lacks one of the
  // globals (wl_compositor 4, wl_subcompositor, wl_shm, wp_viewporter). One client
  // serves all its holders; it goes with the last of them.
  static std::shared_ptr<WaylandClient> Shared();
  ~WaylandClient();
  WaylandClient(const WaylandClient&) = delete;
  WaylandClient& operator=(const WaylandClient&) = delete;

  // The wl_surface Qt shows `window` with now; null while it has none (not shown).
  static wl_surface* SurfaceOf(QWindow* window);

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_subcompositor* Subcompositor() const { return subcompositor_; }
  wl_shm* Shm() const { return shm_; }
  wp_viewporter* Viewporter() const { return viewporter_; }

  // Hands out the events of this queue read so far, without blocking.
  void Dispatch();
  // Waits until the compositor has handled every request sent so far, handing out this
  // queue's events on the way.
  void Roundtrip();
  // Sends the requests made so far.
  void Flush();

 private:
  WaylandClient() = default;
  static std::unique_ptr<WaylandClient> Connect();
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version);
  static void GlobalRemove(void*, wl_registry*, uint32_t) {}

  wl_display* display_ = nullptr;
  wl_event_queue* queue_ = nullptr;
  wl_display* wrapper_ = nullptr;  // the display's proxy on our queue
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_subcompositor* subcompositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
};
