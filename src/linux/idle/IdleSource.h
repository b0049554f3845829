#pragma once
// Where the idle starter learns that the user left and came back. Each kind of session
// tells it differently (a Wayland protocol, a D-Bus service, the X server's screen-saver
// extension); each is one class behind this interface. Events arrive on the event loop
// of the starter's application object.

#include <chrono>
#include <functional>
#include <memory>

class IdleSource {
 public:
  struct Listener {
    std::function<void()> Idle;    // the delay passed without input
    std::function<void()> Active;  // input again after Idle
    std::function<void()> Lost;    // the display or the bus is gone: the session ended
  };

  virtual ~IdleSource() = default;
  // What the idle time comes from, for the start-up line.
  virtual const char* Name() const = 0;
  // Watches for `delay` without input, again and again, until the object is destroyed.
  virtual void Watch(std::chrono::milliseconds delay, Listener listener) = 0;
};
