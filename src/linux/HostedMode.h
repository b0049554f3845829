#pragma once
// The hosted run mode on X11: the hosted window (savHosted) made a child of the window
// that the command line named, or of the root window, as large as it; it follows the
// host's size and ends when the host goes or a signal asks.

class QApplication;

// Draws until a signal comes or the window goes, and returns the exit code.
int RunHosted(QApplication& application);
