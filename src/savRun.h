#pragma once
// The saver run mode: the full-screen window with the self-solving puzzle and the game.

class QApplication;

// Creates the full-screen window and the two score dialogs, runs the message loop
// until the window closes, and returns the exit code.
int RunSaver(QApplication& application);
