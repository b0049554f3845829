#pragma once
// The X server's idle time, from its screen-saver extension (MIT-SCREEN-SAVER): the time
// since the last input, which programs that ask the server not to blank (video players
// calling XResetScreenSaver, `xdg-screensaver reset`) also set back. It cannot see a
// suspension (XScreenSaverSuspend) nor inhibitors held over D-Bus with a desktop that
// is not running: the extension reports neither.

#include <memory>

#include "linux/idle/IdleSource.h"

// Null when DISPLAY names no X server or the server has no screen-saver extension.
std::unique_ptr<IdleSource> OpenX11IdleSource();
