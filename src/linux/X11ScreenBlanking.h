#pragma once
// The X server's own screen saver (`xset s`) blanks the screen over every window when the
// user is idle. When a watcher such as xss-lock starts the full-screen saver at that
// moment, the blank would hide it until the user's first move, which also ends it. So
// while the saver runs, the X server's saver is switched off (and suspended, where the
// server offers the MIT-SCREEN-SAVER extension); the suspension ends with the program.
// Elsewhere than on X11 nothing happens.

// Ends an active blank of the X server and keeps it from starting while we run.
void SuspendX11ScreenBlanking();
