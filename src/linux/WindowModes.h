#pragma once
// The run modes that show windows (saver, hosted saver, settings), on Qt.

// Makes the application object on a real display and runs RunMode's windows until they
// close; returns the exit code (2 when there is no usable display).
int RunWindowMode(int argc, char** argv);
