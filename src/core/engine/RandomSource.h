#pragma once
// The random generator of the shuffle and of the board's place on the screen.
// Tests script the draws; the program uses a clock-seeded Mersenne Twister.

#include <random>

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual void Reseed() = 0;           // from the clock
  virtual int Random(int bound) = 0;   // uniform in 0 .. bound-1; 0 when bound <= 0
};

class ClockRandom final : public RandomSource {
 public:
  void Reseed() override;
  int Random(int bound) override;

 private:
  std::mt19937 generator_;
};
