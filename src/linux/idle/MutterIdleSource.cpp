/*
 * Follows the user's idle state through two watches held by mutter, told apart by their ids. The
 * idle watch is added once and stays; each time it fires, a user-active watch is added to catch
 * the return. Method calls block, while firings arrive as D-Bus signals on the event loop.
 */
#include "linux/idle/MutterIdleSource.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>

#include "linux/idle/SessionBus.h"

namespace {

const char kService[] = "org.gnome.Mutter.IdleMonitor";
const char kPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
const char kInterface[] = "org.gnome.Mutter.IdleMonitor";

}  // namespace

std::unique_ptr<IdleSource> MutterIdleSource::Open() {
  std::optional<QDBusConnection> bus = ExistingSessionBus();
  if (!bus || !bus->interface()->isServiceRegistered(kService).value()) return nullptr;
  // The constructor is private, out of make_unique's reach.
  return std::unique_ptr<IdleSource>(new MutterIdleSource(*bus));
}

uint MutterIdleSource::AddWatch(const char* method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  const QDBusReply<uint> reply = bus_.call(call, QDBus::Block, 5000);
  return reply.isValid() ? reply.value() : 0;
}

void MutterIdleSource::Watch(std::chrono::milliseconds delay, Listener listener) {
  listener_ = std::move(listener);
  // Connected before the idle watch is added, so that its first firing cannot be missed.
  bus_.connect(kService, kPath, kInterface, "WatchFired", this, SLOT(WatchFired(uint)));
  // Mutter ends with the session: so does the watch.
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { listener_.Lost(); });
  idleWatch_ = AddWatch("AddIdleWatch", {QVariant::fromValue<qulonglong>(delay.count())});
  if (idleWatch_ == 0) listener_.Lost();
}

void MutterIdleSource::WatchFired(uint id) {
  if (id == idleWatch_) {
    // Added before Idle runs, because the listener may take a while and input during that time
    // must still be noticed.
    activeWatch_ = AddWatch("AddUserActiveWatch", {});
    listener_.Idle();
  } else if (id != 0 && id == activeWatch_) {
    activeWatch_ = 0;  // a user-active watch fires once
    listener_.Active();
  }
}
