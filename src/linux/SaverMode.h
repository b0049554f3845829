#pragma once
// The full-screen saver on Qt: the window of the saver run mode with what Linux adds
// around it (every monitor covered, the board drawn by the X server, a held key released
// once, keys by their place, the pointer kept on Wayland, the X server's own blank held
// off, the end asked for by a signal).

class QApplication;

// Creates the full-screen window, runs the message loop until the window closes, and
// returns the exit code.
int RunSaver(QApplication& application);
