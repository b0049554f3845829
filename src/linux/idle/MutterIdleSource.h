#pragma once
// GNOME's idle time: mutter's org.gnome.Mutter.IdleMonitor on the session bus. An idle
// watch fires each time the user has been away for the delay; a user-active watch,
// added then, fires once at the next input. Mutter offers no Wayland idle protocol and
// its Xwayland no screen-saver extension, so on GNOME this is the only idle time there is.

#include <QDBusConnection>
#include <QObject>

#include <memory>

#include "linux/idle/IdleSource.h"

class MutterIdleSource : public QObject, public IdleSource {
  Q_OBJECT

 public:
  // Null when the session bus has no mutter idle monitor.
  static std::unique_ptr<IdleSource> Open();

  const char* Name() const override { return "GNOME (org.gnome.Mutter.IdleMonitor)"; }
  void Watch(std::chrono::milliseconds delay, Listener listener) override;

 private slots:
  void WatchFired(uint id);

 private:
  explicit MutterIdleSource(QDBusConnection bus) : bus_(std::move(bus)) {}
  // Adds a watch by the monitor's method `method`; 0 when the call failed.
  uint AddWatch(const char* method, const QVariantList& arguments);

  QDBusConnection bus_;
  Listener listener_;
  uint idleWatch_ = 0;
  uint activeWatch_ = 0;
};
