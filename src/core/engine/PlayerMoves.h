#pragma once
// The player's moves in the game and the bookkeeping of a win.

#include "engine/PuzzleState.h"

// Slides the tile at (row, column) into a directly adjacent hole, trying right, left,
// below, above in that order. Returns whether a tile moved.
bool SlideTile(PuzzleState& state, int row, int column);

// Every cell but the bottom-right one holds its own tile.
bool IsBoardSolved(const PuzzleState& state);

// Win, first steps: the last tile completes the picture and the game clock stops.
void CompleteSolvedGame(PuzzleState& state);

// Win, the result: counts the level and fills CurrentScore's level and seconds from
// the game clock. Returns the top-score table of the board size.
TopScoreTable& RecordGameResult(PuzzleState& state);

// Copies up to 20 bytes of `name` into CurrentScore's name.
void SetCurrentScoreName(PuzzleState& state, const char* name, int length);

// A new game: clock and level back to zero, the first picture, game mode.
void StartNewGame(PuzzleState& state);
