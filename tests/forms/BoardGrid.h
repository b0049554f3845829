#pragma once
// The board grid as the full-screen window sets it up, for the grid's tests on either
// back end: 360 x 460 with a plain border, cells of the board size.

#include <ostream>

#include "forms/Grids.h"

struct BoardGrid {
  int Size, CellWidth, CellHeight, LastVisibleWidth, LastVisibleHeight;
};
inline void PrintTo(const BoardGrid& board, std::ostream* out) {
  *out << board.Size << "x" << board.Size;
}

inline constexpr BoardGrid kBoard5{5, 72, 92, 66, 86};
inline constexpr BoardGrid kBoard4{4, 90, 115, 85, 110};

inline void SetUpBoard(TDrawGrid& grid, const BoardGrid& board) {
  grid.SetBounds(0, 0, 360, 460);
  grid.SetFixedCols(board.Size - 1);
  grid.SetFixedRows(board.Size - 1);
  grid.SetColCount(board.Size);
  grid.SetRowCount(board.Size);
  grid.SetDefaultColWidth(board.CellWidth);
  grid.SetDefaultRowHeight(board.CellHeight);
  grid.SetGridLineWidth(1);
}
