#pragma once
// One name for each display, however the environment spells it: the saver's one-copy
// lock is named after it, so two spellings of one display must not give two locks.

#include <string>

// An X display "[protocol/][host]:number[.screen]" as "host:number": the local server
// (no host, "unix", or the "unix/" protocol) is "unix", the host is in lower case, the
// number loses its leading zeros and the screen is dropped, as every screen of a server
// is covered by one saver. ":77", ":77.0", "unix:77", "unix:77.0" and ":077" are all
// "unix:77". A name that is no X display name is kept as it is; "" stays "".
std::string X11DisplayKey(const std::string& display);

// A Wayland display as the path of its socket: WAYLAND_DISPLAY as it is when it is a
// path, else inside the runtime folder, with "." and ".." and repeated slashes resolved.
// "" when there is no display or a relative one and no runtime folder.
std::string WaylandDisplayKey(const std::string& display, const std::string& runtimeDir);
