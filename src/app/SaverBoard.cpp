/*
 * Prepares the puzzle state for a saver window and turns its board into pictures. The state is
 * filled once with start values and settings; after that its board decides whether a cell shows a
 * tile image or black. A step changes the state first and then has the grid repaint the box around
 * the changed cells.
 */
#include "SaverBoard.h"

#include <cstdio>

#include "engine/RandomSource.h"
#include "scores/TopScores.h"
#include "settings/Settings.h"

// The start values go in before the settings are read, because reading may replace them. AutoMode
// and the two counters are set afterwards, so they hold whatever was read.
void StartSaverPuzzle(PuzzleState& state) {
  state = PuzzleState{};
  state.CloseAllowed = false;
  state.PictureIndex = 0;
  state.BoardSize = 5;
  state.LastMouseX = kNoMousePosition;
  state.LastMouseY = kNoMousePosition;
  ResetScoreTables(state.CurrentScore, state.TopScores4, state.TopScores5);
  state.StepDelay = 100;
  state.SoundEnabled = true;
  state.Language = 0;
  ReadSaverSettings(state);
  state.AutoMode = true;
  state.ReplayStep = 0;
  state.SolvedTicks = 0;
}

std::string WholePictureName(int pictureIndex) {
  return std::string(1, static_cast<char>(64 + pictureIndex)) + "00";
}

// Picture 2, board size 4 and tile 7 give "B4_07". A board size other than 5 is named as 4.
std::string TileName(int pictureIndex, int boardSize, int tile) {
  char name[8];
  std::snprintf(name, sizeof name, "%c%d_%02d", static_cast<char>(64 + pictureIndex),
                boardSize == 5 ? 5 : 4, tile % 100);
  return name;
}

// Both sizes cover the same picture: 5 x 72 = 4 x 90 = 360 wide and 5 x 92 = 4 x 115 = 460 high.
TSize DesignTileSize(int boardSize) { return boardSize == 5 ? TSize{72, 92} : TSize{90, 115}; }

int ShownPiece(const PuzzleState& state, int column, int row, int tileCount) {
  const int n = state.BoardSize;
  if (row < 0 || column < 0 || row >= n || column >= n || row >= kMaxBoardSize ||
      column >= kMaxBoardSize)
    return 0;
  const int piece = state.Board[row][column];
  return piece > 0 && piece <= tileCount ? piece : 0;
}

void DrawBoardCell(const PuzzleState& state, const TImageList& tiles, TBitmap& scratch,
                   int column, int row, const TRect& rect, TCanvas& canvas) {
  if (const int piece = ShownPiece(state, column, row, tiles.Count()); piece != 0) {
    tiles.GetBitmap(piece - 1, scratch);  // shares the image: no copy, no allocation
    canvas.Draw(rect.Left, rect.Top, scratch);
  } else {
    canvas.Brush.Color = clBlack;
    canvas.FillRect(rect);
  }
}

void PlaceGridAtRandom(TControl& grid, RandomSource& random, int width, int height) {
  const int left = random.Random(width - grid.Width());
  const int top = random.Random(height - grid.Height());
  grid.SetBounds(left, top, grid.Width(), grid.Height());
}

namespace {

// An empty box adds nothing, so a union can start from one. Two 72 x 92 cells side by side at 0,0
// and 72,0 give 0,0 with size 144 x 92.
TRect Union(const TRect& a, const TRect& b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  const int left = a.Left < b.Left ? a.Left : b.Left;
  const int top = a.Top < b.Top ? a.Top : b.Top;
  const int right = a.Right() > b.Right() ? a.Right() : b.Right();
  const int bottom = a.Bottom() > b.Bottom() ? a.Bottom() : b.Bottom();
  return {left, top, right - left, bottom - top};
}

}  // namespace

void RunSaverStep(PuzzleState& state, TDrawGrid& grid, const std::function<void()>& newPuzzle) {
  const SaverStepResult result = SaverStep(state);
  switch (result.kind) {
    case SaverStepResult::Kind::Repaint: {
      TRect changed;
      for (const CellPosition& cell : result.Cells)
        if (cell.Valid()) changed = Union(changed, grid.VisibleCellRect(cell.Column, cell.Row));
      grid.RepaintRect(changed);
      break;
    }
    case SaverStepResult::Kind::NewPuzzle:
      newPuzzle();
      break;
    case SaverStepResult::Kind::None:
      break;
  }
}
