// The run modes that show windows, on Qt: the application object on a real display
// (never Qt's offscreen stand-in), then the saver, the hosted saver or the settings dialog.

#include "linux/WindowModes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "linux/RunConfiguration.h"
#include "platform/DisplayName.h"
#include "platform/SaverInstanceLock.h"
#include "linux/HostedMode.h"
#include "linux/SaverMode.h"
#include "cmdline/savInit.h"

namespace {

// The platforms the user asked for in QT_QPA_PLATFORM, empty when none.
std::string RequestedPlatforms;

bool ListsOffscreen(const std::string& platforms) {
  return (";" + platforms + ";").find(";offscreen;") != std::string::npos;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The platforms to try when the user chose none. In a Wayland session the program runs
// on the compositor itself first, then on its X server (Xwayland), if any. Drawing in
// another program's window is an X11 service: the hosted mode asks for X alone.
std::string DefaultPlatforms() {
  if (RunMode != rmHosted && !Environment("WAYLAND_DISPLAY").empty()) return "wayland;xcb";
  return "xcb";
}

// Qt aborts with a page of text, or with a core dump and nothing at all, when it finds
// no display. Offer it the offscreen platform as a last resort after whatever the user
// chose, and treat landing there as "no display".
void PreferRealDisplay() {
  RequestedPlatforms = Environment("QT_QPA_PLATFORM");
  if (ListsOffscreen(RequestedPlatforms)) return;  // the user asked for no display
  const std::string platforms =
      RequestedPlatforms.empty() ? DefaultPlatforms() : RequestedPlatforms;
  setenv("QT_QPA_PLATFORM", (platforms + ";offscreen").c_str(), 1);
  QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.*=false"));
  // The windows draw into shared memory only. Without this Qt's Wayland platform sets up
  // OpenGL at start, and with Mesa's software renderer that maps some 50 MB (LLVM) that
  // nothing here uses. A choice of the user's stands.
  setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 0);
}

// The display the saver will show on, in its one spelling: the compositor's socket when
// Wayland is tried first, else the X server.
std::string SaverDisplay() {
  const std::string platforms =
      RequestedPlatforms.empty() ? DefaultPlatforms() : RequestedPlatforms;
  const bool waylandFirst = platforms.rfind("wayland", 0) == 0;
  return waylandFirst ? WaylandDisplayKey(Environment("WAYLAND_DISPLAY"), Environment("XDG_RUNTIME_DIR"))
                      : X11DisplayKey(Environment("DISPLAY"));
}

// Held from before the first window until the program ends.
SaverInstanceLock SaverLock;

// Whether a full-screen saver of this user already runs on this display. Idle daemons
// start the saver again when a forgiven move resets their timer; the second copy ends
// at once instead of stacking over the first.
bool SaverAlreadyRuns() {
  if (RunMode != rmSaver) return false;
  const std::string runtimeDir = Environment("XDG_RUNTIME_DIR");
  const SaverInstanceLock::Result result = SaverLock.Take(runtimeDir, SaverLockName(SaverDisplay()));
  if (result == SaverInstanceLock::Result::FolderNotPrivate)
    std::fprintf(stderr,
                 "varnok-puzzle: the runtime folder %s is not the user's own or others may write "
                 "in it; the saver runs without its one-copy lock\n",
                 runtimeDir.c_str());
  return result == SaverInstanceLock::Result::HeldElsewhere;
}

void PrintNoDisplay() {
  if (RunMode == rmHosted)
    std::fprintf(stderr,
                 "varnok-puzzle: no X display found (is DISPLAY set?); drawing in another "
                 "window needs an X server\n");
  else
    std::fprintf(stderr, "varnok-puzzle: no display found (is DISPLAY or WAYLAND_DISPLAY set?)\n");
}

bool OnlyOffscreenFound() {
  return QGuiApplication::platformName() == QLatin1String("offscreen") &&
         std::getenv("VARNOK_ALLOW_OFFSCREEN") == nullptr && !ListsOffscreen(RequestedPlatforms);
}

// Qt's widgets draw on X11 displays of 15 bits per pixel and more; on fewer (an 8-bit
// palette display) every paint fails and the screen stays black.
bool TooFewColours() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return QGuiApplication::platformName() == QLatin1String("xcb") && screen != nullptr &&
         screen->depth() < 15;
}

QtMessageHandler PreviousMessageHandler = nullptr;

// Start-up chatter of the platform plugins is dropped; a fatal message still shows.
void DropMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && PreviousMessageHandler != nullptr)
    PreviousMessageHandler(type, context, message);
}

// Qt 6.4 sometimes hangs for good while it closes its Wayland connection: its event
// thread waits in wl_display_read_events for a read that never comes, and the
// application's destructor waits for that thread. By now the windows are gone and
// everything is written, so the process ends here instead.
[[noreturn]] void EndBeforeWaylandTeardown(int code) {
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int RunWindowMode(int argc, char** argv) {
  PreferRealDisplay();
  if (SaverAlreadyRuns()) return 0;
  // Start-up chatter of the platform plugins (missing runtime folder, fallbacks) is
  // not for the user; real warnings later on still get through.
  PreviousMessageHandler = qInstallMessageHandler(DropMessage);
  QApplication application(argc, argv);
  qInstallMessageHandler(PreviousMessageHandler);
  if (OnlyOffscreenFound()) {
    PrintNoDisplay();
    return 2;
  }
  if (TooFewColours()) {
    std::fprintf(stderr,
                 "varnok-puzzle: the display has %d bits per pixel; 15 or more are needed\n",
                 QGuiApplication::primaryScreen()->depth());
    return 2;
  }
  int code;
  switch (RunMode) {
    case rmSaver:
      code = RunSaver(application);
      break;
    case rmHosted:
      code = RunHosted(application);
      break;
    default:
      code = RunConfiguration(application);
      break;
  }
  if (QGuiApplication::platformName() == QLatin1String("wayland")) EndBeforeWaylandTeardown(code);
  return code;
}
