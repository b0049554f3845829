#pragma once
// GNOME keeps its own list of what asks the desktop not to idle (a playing video, a
// presentation): the session manager's inhibitors. Mutter's idle monitor does not look
// at them, so the starter asks the session manager before it starts the saver.

// Whether org.gnome.SessionManager on the session bus says that idling is inhibited
// now; false where there is no such session manager.
bool GnomeSessionInhibitsIdle();
