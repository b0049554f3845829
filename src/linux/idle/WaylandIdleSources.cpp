/*
 * Takes idle events from a Wayland compositor over a connection of its own, separate from any that
 * Qt has. Connect collects the globals, and OpenWaylandIdleSource picks the source class that fits
 * them and gives it the connection. The source's Watch creates its protocol object first and then
 * calls Listen, which sends the request and starts reading. From then on a socket notifier
 * dispatches events, and these reach the listener through static callback tables.
 */
#include "linux/idle/WaylandIdleSources.h"

#include <wayland-client.h>

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

namespace {

// The connection, the seat and whichever idle globals the compositor announced. Events
// are read when the socket is readable; a hang-up (the compositor ended) is Lost.
class WaylandConnection {
 public:
  // The notifier goes before the disconnect closes its descriptor, and the proxies go while the
  // display they belong to still exists.
  ~WaylandConnection() {
    delete notifier_;
    if (extNotifier_ != nullptr) ext_idle_notifier_v1_destroy(extNotifier_);
    if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
    if (seat_ != nullptr) wl_seat_destroy(seat_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
  }

  bool Connect() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name == nullptr || *name == '\0') return false;
    display_ = wl_display_connect(name);
    if (display_ == nullptr) return false;
    registry_ = wl_display_get_registry(display_);
    // libwayland keeps the pointer to this table, not a copy, so it must outlive the call; hence
    // static.
    static const wl_registry_listener listener = {&WaylandConnection::Global,
                                                  [](void*, wl_registry*, uint32_t) {}};
    wl_registry_add_listener(registry_, &listener, this);
    // The compositor announces its globals before it answers the round trip, so Global has run for
    // each of them by the time this returns. Without a seat neither protocol can be asked for idle
    // time.
    return wl_display_roundtrip(display_) >= 0 && seat_ != nullptr;
  }

  // Reads events from now on; `lost` is called once the compositor is gone.
  void Listen(std::function<void()> lost) {
    lost_ = std::move(lost);
    // Requests made so far, such as the one for the idle object, may still sit in the client's
    // buffer; the compositor cannot act on them until they are sent.
    wl_display_flush(display_);
    notifier_ = new QSocketNotifier(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
      // Reads the socket and runs the callbacks, so the listener's Idle and Active are called from
      // inside this dispatch.
      if (wl_display_dispatch(display_) < 0) {
        // A closed socket stays readable, so the notifier would otherwise fire again and again.
        notifier_->setEnabled(false);
        if (lost_) lost_();
        return;
      }
      // Sends whatever requests the callbacks queued.
      wl_display_flush(display_);
    });
  }

  wl_seat* Seat() const { return seat_; }
  ext_idle_notifier_v1* ExtNotifier() const { return extNotifier_; }
  org_kde_kwin_idle* KdeIdle() const { return kdeIdle_; }

 private:
  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t) {
    auto* self = static_cast<WaylandConnection*>(data);
    // The first seat announced is kept and later ones are passed over, so only input on that seat
    // counts. Everything is bound at version 1, which limits the events to those the tables here
    // handle.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr)
      self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0)
      self->extNotifier_ = static_cast<ext_idle_notifier_v1*>(
          wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
    else if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
      self->kdeIdle_ = static_cast<org_kde_kwin_idle*>(
          wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
  }

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* extNotifier_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  QSocketNotifier* notifier_ = nullptr;
  std::function<void()> lost_;
};

// ext-idle-notify-v1: one notification object that says "idled" and "resumed".
class ExtIdleNotifySource : public IdleSource {
 public:
  explicit ExtIdleNotifySource(std::unique_ptr<WaylandConnection> connection)
      : connection_(std::move(connection)) {}
  // The body runs before connection_ is destroyed, so the notification is released while its
  // display is still connected.
  ~ExtIdleNotifySource() override {
    if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
  }

  const char* Name() const override { return "the compositor (ext-idle-notify-v1)"; }

  void Watch(std::chrono::milliseconds delay, Listener listener) override {
    listener_ = std::move(listener);
    // The delay goes out in milliseconds as 32 bits: 300 s are sent as 300000.
    notification_ = ext_idle_notifier_v1_get_idle_notification(
        connection_->ExtNotifier(), static_cast<uint32_t>(delay.count()), connection_->Seat());
    // The callbacks get this object as data, so it must stay at its address while the notification
    // exists.
    static const ext_idle_notification_v1_listener events = {
        [](void* data, ext_idle_notification_v1*) { static_cast<ExtIdleNotifySource*>(data)->listener_.Idle(); },
        [](void* data, ext_idle_notification_v1*) { static_cast<ExtIdleNotifySource*>(data)->listener_.Active(); }};
    ext_idle_notification_v1_add_listener(notification_, &events, this);
    // Comes after the request and its listener: Listen flushes the request, and no event is
    // dispatched before the table is in place.
    connection_->Listen(listener_.Lost);
  }

 private:
  std::unique_ptr<WaylandConnection> connection_;
  ext_idle_notification_v1* notification_ = nullptr;
  Listener listener_;
};

// The KDE idle protocol: a timeout object that says "idle" and "resumed".
class KdeIdleSource : public IdleSource {
 public:
  explicit KdeIdleSource(std::unique_ptr<WaylandConnection> connection)
      : connection_(std::move(connection)) {}
  // As in the other source, the timeout must go before the connection does.
  ~KdeIdleSource() override {
    if (timeout_ != nullptr) org_kde_kwin_idle_timeout_release(timeout_);
  }

  const char* Name() const override { return "the compositor (KDE idle protocol)"; }

  void Watch(std::chrono::milliseconds delay, Listener listener) override {
    listener_ = std::move(listener);
    // Same order as with the other protocol: create, add the listener, then Listen.
    timeout_ = org_kde_kwin_idle_get_idle_timeout(connection_->KdeIdle(), connection_->Seat(),
                                                  static_cast<uint32_t>(delay.count()));
    static const org_kde_kwin_idle_timeout_listener events = {
        [](void* data, org_kde_kwin_idle_timeout*) { static_cast<KdeIdleSource*>(data)->listener_.Idle(); },
        [](void* data, org_kde_kwin_idle_timeout*) { static_cast<KdeIdleSource*>(data)->listener_.Active(); }};
    org_kde_kwin_idle_timeout_add_listener(timeout_, &events, this);
    connection_->Listen(listener_.Lost);
  }

 private:
  std::unique_ptr<WaylandConnection> connection_;
  org_kde_kwin_idle_timeout* timeout_ = nullptr;
  Listener listener_;
};

}  // namespace

std::unique_ptr<IdleSource> OpenWaylandIdleSource() {
  auto connection = std::make_unique<WaylandConnection>();
  // On failure the connection's destructor frees whatever Connect had opened.
  if (!connection->Connect()) return nullptr;
  // The ext protocol wins when a compositor offers both. The source takes over the connection;
  // with neither protocol it is closed on return.
  if (connection->ExtNotifier() != nullptr)
    return std::make_unique<ExtIdleNotifySource>(std::move(connection));
  if (connection->KdeIdle() != nullptr) return std::make_unique<KdeIdleSource>(std::move(connection));
  return nullptr;
}
