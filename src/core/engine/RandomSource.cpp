#include "engine/RandomSource.h"

#include <chrono>

void ClockRandom::Reseed() {
  // Nanoseconds rather than milliseconds, so two puzzles started within the same
  // millisecond still differ.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  generator_.seed(static_cast<std::mt19937::result_type>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

int ClockRandom::Random(int bound) {
  if (bound <= 0) return 0;
  return std::uniform_int_distribution<int>(0, bound - 1)(generator_);
}
