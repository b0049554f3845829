#pragma once
// Results this run put into a top-score table and has not stored yet, best first.

#include <vector>

#include "scores/ScoreEntry.h"

struct UnsavedScores {
  std::vector<ScoreEntry> Board4;  // at most five: only the best five can reach a table
  std::vector<ScoreEntry> Board5;
  bool Empty() const { return Board4.empty() && Board5.empty(); }
};
