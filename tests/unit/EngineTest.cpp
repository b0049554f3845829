#include <gtest/gtest.h>
#include "engine/ShuffleBoard.h"
TEST(Smoke, Builds) { PuzzleState s; s.BoardSize = 4; ClockRandom r; ShuffleBoard(s, r); EXPECT_TRUE(s.PuzzleActive); }
