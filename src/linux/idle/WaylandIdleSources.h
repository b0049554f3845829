#pragma once
// The compositor's idle time, over a Wayland connection of the starter's own: the
// standard ext-idle-notify-v1 (KWin, newer wlroots compositors), else the older KDE idle
// protocol (sway 1.7). Both let the compositor decide what counts as idle, so the
// clients' idle inhibitors (a playing video) are already honoured.

#include <memory>

#include "linux/idle/IdleSource.h"

// The first of the two protocols that the compositor in WAYLAND_DISPLAY offers; null
// when there is no compositor or it offers neither.
std::unique_ptr<IdleSource> OpenWaylandIdleSource();
