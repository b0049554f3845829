/*
 * Checks the address before touching Qt's session connection, and hands that out only when it is
 * connected.
 */
#include "linux/idle/SessionBus.h"

#include <cstdlib>

std::optional<QDBusConnection> ExistingSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  return bus;
}
