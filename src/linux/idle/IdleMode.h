#pragma once
// --idle: the resident starter that runs the saver after a delay without input, in
// sessions where nothing else starts screen savers (GNOME, plain X11, a compositor
// without swayidle). One starter a session; it ends with the session or on SIGTERM.

// Runs until the session ends; the exit code (1 when the session offers no idle time).
int RunIdleMode(int argc, char** argv, int seconds);
