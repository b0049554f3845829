#pragma once
// The settings run modes: the settings dialog.

class QApplication;

// Shows the settings dialog (owned by CallerWindow where the platform has one), runs
// the message loop until it closes, and returns the exit code.
int RunConfiguration(QApplication& application);
