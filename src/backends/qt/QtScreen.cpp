// The screen as the forms see it, from Qt's screens.

#include <QGuiApplication>
#include <QScreen>

#include "forms/Backend.h"

namespace {
// Converts Qt's screen rectangles and depths into a new TScreen on each call, so a later monitor
// change shows only in another call.
TRect FromQt(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
}  // namespace

TScreen Screen() {
  TScreen screen;
  // Stands when Qt has no primary screen; no monitors are added then.
  screen.Primary.BoundsRect = {0, 0, 640, 480};
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return screen;
  screen.Primary = {FromQt(primary->geometry()), primary->depth()};
  screen.DesktopRect = FromQt(primary->virtualGeometry());
  for (const QScreen* each : QGuiApplication::screens())
    screen.Monitors.push_back({FromQt(each->geometry()), each->depth()});
  return screen;
}
