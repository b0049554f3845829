#pragma once
// When the connection to the display breaks (the X server or the Wayland compositor
// ended or was killed), Qt's platform plugin says so in a warning and ends the process
// at once, from inside the event loop: no window closes and no close handler runs. This
// watch catches that warning, lets the program keep what the user gave, then ends the
// process with one line on stderr and exit code 1. One watch at a time.

#include <functional>

class TDisplayLossWatch {
 public:
  // `keep` runs once, on the GUI thread, before the process ends; it must not touch a
  // window.
  explicit TDisplayLossWatch(std::function<void()> keep);
  // Puts the previous message handler back.
  ~TDisplayLossWatch();
  TDisplayLossWatch(const TDisplayLossWatch&) = delete;
  TDisplayLossWatch& operator=(const TDisplayLossWatch&) = delete;
};

// Whether a message of Qt's platform plugins says the display connection is gone.
bool SaysDisplayConnectionLost(const char* message);
