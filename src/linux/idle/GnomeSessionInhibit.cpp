/*
 * Asks the session manager in one blocking call; a missing bus, an error reply or a timeout counts
 * as not inhibited.
 */
#include "linux/idle/GnomeSessionInhibit.h"

#include <QDBusMessage>
#include <QDBusReply>

#include "linux/idle/SessionBus.h"

namespace {

// GsmInhibitorFlag: "inhibit the session being marked as idle".
constexpr uint kInhibitIdle = 8;

}  // namespace

bool GnomeSessionInhibitsIdle() {
  std::optional<QDBusConnection> bus = ExistingSessionBus();
  if (!bus) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager", "IsInhibited");
  call.setArguments({QVariant::fromValue(kInhibitIdle)});
  // The calling thread waits here, for two seconds at the longest.
  const QDBusReply<bool> reply = bus->call(call, QDBus::Block, 2000);
  return reply.isValid() && reply.value();
}
