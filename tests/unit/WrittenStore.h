#pragma once
// What the saver reads at start from fixtures/written.reg, a store the Linux program
// wrote: on Linux from regedit's export of it, on Windows from the registry it was
// imported into.

#include <gtest/gtest.h>

#include "engine/PuzzleState.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

inline void ExpectTheSaverReadsTheWrittenStore() {
  PuzzleState state;
  ReadSaverSettings(state);
  EXPECT_EQ(state.StepDelay, 60);
  EXPECT_EQ(state.Language, 1);
  EXPECT_EQ(ScoreNameBytes(state.TopScores4[0]), "Ji\xF8\xED");  // Jiří in Windows-1250
  EXPECT_EQ(state.TopScores5[0].Seconds, 1301);
}
