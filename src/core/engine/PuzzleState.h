#pragma once
// The one record of the puzzle: board, shuffle history, mode flags, counters, clock,
// copies of the settings and the mouse position last seen. Display objects (tile
// images, bitmaps, home positions) belong to the full-screen window, not to this record.

#include <cstdint>

#include "scores/ScoreEntry.h"
#include "scores/UnsavedScores.h"

constexpr int kMaxBoardSize = 5;
constexpr int kHistoryLength = 300;  // 299 shuffle moves plus the starting cell
constexpr int kNoMousePosition = -32768;

struct PuzzleState {
  // Board, history and counters.
  std::int32_t BoardSize = 0;                                 // N: 4 or 5
  std::int32_t Board[kMaxBoardSize][kMaxBoardSize] = {};      // [row][column]; 0 is the hole
  std::uint8_t MoveHistory[kHistoryLength + 1] = {};          // used from 1 to 300
  std::int32_t ReplayStep = 0;                                // 0..300
  std::int32_t SolvedTicks = 0;
  std::int32_t PictureIndex = 0;                              // 1..3 once a puzzle exists

  // Mode flags.
  bool AutoMode = false;      // true: screen saver; false: the playable game
  bool PuzzleActive = false;  // steps (saver) or the clock (game) may run
  bool GameSolved = false;    // the player solved the current game puzzle
  bool CloseAllowed = false;  // only leaving the saver lets the window close

  // Game counters.
  std::int32_t ClockHours = 0;
  std::int32_t ClockMinutes = 0;
  std::int32_t ClockSeconds = 0;
  std::int32_t SolvedCount = 0;

  // Copies of the settings.
  std::int32_t StepDelay = 0;  // milliseconds between two saver steps
  bool SoundEnabled = false;
  std::int32_t Language = 0;   // 0 English, 1 Czech

  // Mouse tracking.
  std::int32_t LastMouseX = 0;
  std::int32_t LastMouseY = 0;

  // Top scores.
  TopScoreTable TopScores4{};
  TopScoreTable TopScores5{};
  ScoreEntry CurrentScore{};
  UnsavedScores Unsaved;  // results of this run not stored yet
};

// Cell numbers count row by row from 1 (top left) to N*N (bottom right).
inline int CellNumber(int boardSize, int row, int column) { return row * boardSize + column + 1; }
inline int CellRow(int boardSize, int cellNumber) { return (cellNumber - 1) / boardSize; }
inline int CellColumn(int boardSize, int cellNumber) { return (cellNumber - 1) % boardSize; }

struct CellPosition {
  int Row = -1;
  int Column = -1;
  bool Valid() const { return Row >= 0; }
};

// The hole of the used N x N square; invalid when there is none (a finished picture).
CellPosition FindHole(const PuzzleState& state);
