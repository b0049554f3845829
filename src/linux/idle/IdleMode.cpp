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
#include "platform/SaverInstanceLock.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The session's display: the compositor's, else the X server's.
std::string SessionDisplay() {
  const std::string wayland = Environment("WAYLAND_DISPLAY");
  return wayland.empty() ? Environment("DISPLAY") : wayland;
}

// The lock that keeps a second starter of the same session out: a file in the user's
// runtime folder named after the display, locked for as long as the starter runs.
std::string StarterLockPath() {
  std::string display = SessionDisplay();
  std::string runtime = Environment("XDG_RUNTIME_DIR");
  if (runtime.empty() || display.empty()) return {};
  for (char& c : display)
    if (c == '/') c = '_';
  if (runtime.back() != '/') runtime += '/';
  return runtime + "varnok-puzzle-idle-" + display + ".lock";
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
  if (lock.Take(StarterLockPath()) == SaverInstanceLock::Result::HeldElsewhere) return 0;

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
