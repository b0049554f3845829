#pragma once
// The login entry that starts the idle starter: a desktop entry in the user's autostart
// folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), which GNOME, KDE
// Plasma, Xfce, MATE, Cinnamon and LXQt run at login. Written by --idle-autostart on,
// removed by --idle-autostart off.

#include <filesystem>
#include <string>

// The entry's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::filesystem::path IdleAutostartPath();

// The entry's text: `program` (an absolute path) run with --idle `seconds`.
std::string IdleAutostartEntry(const std::string& program, int seconds);

// Writes or removes the entry and says what it did on stdout (errors on stderr); the
// exit code.
int SetIdleAutostart(bool on, int seconds);
