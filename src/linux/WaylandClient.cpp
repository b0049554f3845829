/*
 * Builds one shared set of Wayland globals on a display that belongs to Qt. Shared() returns the
 * living client or has Connect() make one; Connect() sets up the queue and registry, then blocks
 * for one roundtrip, during which Global() fills in the pointers. If a required one is still null
 * after that, the whole client is dropped. The display itself is borrowed and is not disconnected
 * here.
 */
#include "linux/WaylandClient.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <algorithm>
#include <cstring>

#include <wayland-client.h>

#include "viewporter-client-protocol.h"

std::unique_ptr<WaylandClient> WaylandClient::Connect() {
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
  if (qEnvironmentVariableIntValue("VARNOK_QT_PAINTING") == 1) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native != nullptr
                      ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"))
                      : nullptr;
  if (display == nullptr) return nullptr;

  std::unique_ptr<WaylandClient> client(new WaylandClient);
  client->display_ = display;
  client->queue_ = wl_display_create_queue(display);
  // The registry and every object made from it live on our queue: a wrapper of the
  // display sends get_registry with our queue as the new object's queue.
  client->wrapper_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
  // Only the wrapper changes queue; Qt's own display proxy keeps its own. New proxies inherit the
  // queue of the one that creates them, so surfaces made from compositor_ land here too.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(client->wrapper_), client->queue_);
  client->registry_ = wl_display_get_registry(client->wrapper_);
  static const wl_registry_listener listener{&WaylandClient::Global, &WaylandClient::GlobalRemove};
  wl_registry_add_listener(client->registry_, &listener, client.get());
  // The compositor announces its globals before it answers the roundtrip, so a pointer still null
  // afterwards means that global is not offered in a usable version.
  client->Roundtrip();
  if (client->compositor_ == nullptr || client->subcompositor_ == nullptr || client->shm_ == nullptr ||
      client->viewporter_ == nullptr)
    return nullptr;
  return client;
}

void WaylandClient::Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                           uint32_t version) {
  auto* self = static_cast<WaylandClient*>(data);
  auto bind = [&](const wl_interface* type, uint32_t wanted) {
    // Binding above the announced version is a protocol error; announced 6 and wanted 4 binds 4.
    return wl_registry_bind(registry, name, type, std::min(version, wanted));
  };
  // Version 4 brought wl_surface.damage_buffer, which the drawing code calls; with version 3
  // compositor_ stays null and Connect() fails.
  if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
    self->compositor_ = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
    self->subcompositor_ = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    self->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  else if (std::strcmp(interface, wp_viewporter_interface.name) == 0)
    self->viewporter_ = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
}

WaylandClient::~WaylandClient() {
  if (viewporter_ != nullptr) wp_viewporter_destroy(viewporter_);
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (subcompositor_ != nullptr) wl_subcompositor_destroy(subcompositor_);
  if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (wrapper_ != nullptr) wl_proxy_wrapper_destroy(wrapper_);
  Flush();
  // Last, since a queue must outlive the proxies attached to it.
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

std::shared_ptr<WaylandClient> WaylandClient::Shared() {
  // Weak, so that this static keeps no client alive. A failed Connect() leaves it empty, and the
  // next call tries again.
  static std::weak_ptr<WaylandClient> shared;
  std::shared_ptr<WaylandClient> client = shared.lock();
  if (!client) {
    client = Connect();
    shared = client;
  }
  return client;
}

wl_surface* WaylandClient::SurfaceOf(QWindow* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  if (native == nullptr || window == nullptr || window->handle() == nullptr) return nullptr;
  return static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
}

void WaylandClient::Dispatch() { wl_display_dispatch_queue_pending(display_, queue_); }

void WaylandClient::Roundtrip() { wl_display_roundtrip_queue(display_, queue_); }

void WaylandClient::Flush() { wl_display_flush(display_); }
