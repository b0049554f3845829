#include "linux/idle/IdleMode.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "linux/SignalWatcher.h"
#include "linux/idle/GnomeSessionInhibit.h"
#include "linux/idle/IdleStarter.h"
#include "linux/idle/MutterIdleSource.h"
#include "linux/idle/SaverChild.h"
#include "linux/idle/WaylandIdleSources.h"
#include "linux/idle/X11IdleSource.h"
#include "platform/DisplayName.h"
#include "platform/SaverInstanceLock.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The session's display, one name however it is spelled: the compositor's socket, else
// the X server's.
std::string SessionDisplayKey() {
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  return wayland.empty() ? X11DisplayKey(Environment("DISPLAY"))
                         : WaylandDisplayKey(wayland, Environment("XDG_RUNTIME_DIR"));
}

// The idle source the session offers, in the order of preference: the Wayland
// protocols, GNOME's idle monitor, the X server's extension.
std::unique_ptr<IdleSource> OpenIdleSource() {
  if (std::unique_ptr<IdleSource> source = OpenWaylandIdleSource()) return source;
  if (std::unique_ptr<IdleSource> source = MutterIdleSource::Open()) return source;
  return OpenX11IdleSource();
}

}  // namespace

int RunIdleMode(int argc, char** argv, int seconds) {
  SaverInstanceLock lock;
  // A second starter of the session ends at once; in a runtime folder that is not the
  // user's own, the starter runs without this lock, as the saver does.
  if (lock.Take(Environment("XDG_RUNTIME_DIR"), SaverLockName(SessionDisplayKey(), "idle")) ==
      SaverInstanceLock::Result::HeldElsewhere)
    return 0;

  QCoreApplication application(argc, argv);
  std::unique_ptr<IdleSource> source = OpenIdleSource();
  if (!source) {
    std::fprintf(stderr,
                 "varnok-puzzle: this session tells no idle time (no ext-idle-notify-v1, KDE idle "
                 "protocol, org.gnome.Mutter.IdleMonitor or X screen-saver extension)\n");
    return 1;
  }
  std::printf("varnok-puzzle: starts the saver after %d s without input, idle time from %s\n",
              seconds, source->Name());
  std::fflush(stdout);

  SaverChild saver(argc > 0 ? argv[0] : "varnok-puzzle");
  // SIGTERM, SIGINT and SIGHUP (logout) end the starter and a saver it runs.
  TSignalWatcher endRequests([&](int) {
    saver.Terminate();
    application.exit(0);
  });
  IdleStarter starter(*source, saver, std::chrono::seconds(seconds), GnomeSessionInhibitsIdle,
                      [&] { application.exit(0); });
  const int code = application.exec();
  saver.Terminate();
  return code;
}
