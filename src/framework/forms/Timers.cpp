/*
 * Holds a timer's settings and tells its peer only about real changes; the elapsed intervals come
 * back through Tick.
 */
#include "forms/Timers.h"

#include "forms/Backend.h"

TTimer::TTimer() : peer_(CreateTimerPeer(*this)) {}

TTimer::~TTimer() = default;

void TTimer::SetInterval(int milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  if (peer_) peer_->Changed();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (peer_) peer_->Changed();
}

void TTimer::Tick() {
  // A tick that arrives after the timer was disabled is dropped.
  if (enabled_ && OnTimer) OnTimer();
}
