#pragma once
// The user's session bus, only where the session has one. Without an address Qt's D-Bus
// would try to start a bus of its own on X11 (autolaunch), which a starter must never do.

#include <optional>

#include <QDBusConnection>

std::optional<QDBusConnection> ExistingSessionBus();
