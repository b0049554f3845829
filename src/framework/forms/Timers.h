#pragma once
// TTimer: calls OnTimer on the window's thread every Interval milliseconds while Enabled,
// from the moment it is made (as a form's timer is running from the form's creation).

#include <functional>
#include <memory>

class TTimerPeer;

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  std::function<void()> OnTimer;

  // The back end: an interval has passed.
  void Tick();

 private:
  int interval_ = 1000;
  bool enabled_ = true;
  std::unique_ptr<TTimerPeer> peer_;
};
