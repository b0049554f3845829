#pragma once
// The settings run modes on Linux: the settings dialog until it closes, or until a signal
// asks the program to end.

class QApplication;

// Shows the settings dialog (owned by CallerWindow where the platform has one), runs
// the message loop until it closes, and returns the exit code.
int RunConfiguration(QApplication& application);
