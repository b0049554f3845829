#pragma once
// What the board drawing tests (board_paths, wayland_board_paths) share: the same random
// draws in every run, and a wait that serves the events a drawing path depends on.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <random>

#include "engine/RandomSource.h"

// The same draws in every run and after every reseed, so both runs show the same boards
// at the same places.
class FixedRandom final : public RandomSource {
 public:
  void Reseed() override { generator_.seed(20261217); }
  int Random(int bound) override {
    if (bound <= 0) return 0;
    return std::uniform_int_distribution<int>(0, bound - 1)(generator_);
  }

 private:
  std::mt19937 generator_{20261217};
};

// Serves events for a while: exposes, the paints they bring and, on Wayland, the
// compositor's configures and buffer releases.
inline void Settle(int milliseconds = 300) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Serves events until `done()` holds, for at most `milliseconds` (however slow the
// machine, a deadline only costs time when something is wrong); whether it held.
template <typename Condition>
bool SettleUntil(Condition done, int milliseconds = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() >= milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}
