#pragma once
// What every window that shows the saver's board shares: the puzzle's start values, the
// pictures' resource names, which tile a cell shows and how it is drawn, the board's
// random place, and one step of the automatic solve put on screen.

#include <functional>
#include <string>

#include "engine/AutoSolve.h"
#include "engine/PuzzleState.h"
#include "forms/Bitmaps.h"
#include "forms/Grids.h"

class RandomSource;

// The record as the saver starts: the start values, then the settings and the stored
// top scores read from the store.
void StartSaverPuzzle(PuzzleState& state);

// The resource of the whole picture `pictureIndex` (1..3: "A00", "B00", "C00"), and of
// its tile `tile` (1-based) of the n x n board ("A5_01" ... "C4_16").
std::string WholePictureName(int pictureIndex);
std::string TileName(int pictureIndex, int boardSize, int tile);

// The size of one tile of the n x n board as the resources hold it.
TSize DesignTileSize(int boardSize);

// The tile a cell of the board shows (k: tile k), or 0 for a black cell: the hole, a cell
// outside the board, or a tile that has no image among the `tileCount` loaded.
int ShownPiece(const PuzzleState& state, int column, int row, int tileCount);

// A cell of the board: its tile copied into `scratch` and drawn at the cell's top-left,
// or black.
void DrawBoardCell(const PuzzleState& state, const TImageList& tiles, TBitmap& scratch,
                   int column, int row, const TRect& rect, TCanvas& canvas);

// Moves the grid to a random place wholly inside a `width` x `height` area; at 0 where the
// area is not larger.
void PlaceGridAtRandom(TControl& grid, RandomSource& random, int width, int height);

// One step of the automatic solve on `state`, put on screen: the one or two changed
// cells repainted at once as one box (they are neighbours), so the rest of the screen
// stays as painted, or `newPuzzle` called once the finished picture's pause is over.
void RunSaverStep(PuzzleState& state, TDrawGrid& grid, const std::function<void()>& newPuzzle);
