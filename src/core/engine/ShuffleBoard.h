#pragma once
// Starting a puzzle, engine half: the solved board shuffled by 299 random moves of
// the hole, each recorded in MoveHistory so the saver can replay them backwards.

#include "engine/PuzzleState.h"
#include "engine/RandomSource.h"

// Reseeds `random`, moves to the next picture in the saver, shuffles, parks the hole
// in the game, and resets the replay counters and flags for a running puzzle.
void ShuffleBoard(PuzzleState& state, RandomSource& random);

// Moves the hole straight down, then straight right, into the bottom-right cell.
void ParkHole(PuzzleState& state);

// The next picture of the cycle 1, 2, 3, 1, ...
int NextPictureIndex(int pictureIndex);
