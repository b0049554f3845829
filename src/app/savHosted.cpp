/*
 * Runs the automatic solve in a borderless window whose size comes from a host. The layout sets
 * the cell size, the tiles are loaded at that size and painting takes them from TileImages, so a
 * new cell size calls for new tiles. The steps of the saver thread reach the window through
 * frmHosted.
 */
#include "savHosted.h"

#include <algorithm>
#include <cmath>

#include "engine/ShuffleBoard.h"
#include "savRun.h"

TfrmHosted* frmHosted = nullptr;

namespace {

// The board's size on a screen: the grid of the full-screen saver, 360 x 460 pixels,
// for both board sizes.
constexpr TSize kBoardDesignSize{360, 460};

}  // namespace

TfrmHosted::TfrmHosted(THostSize size) : inside_(size.Inside) {
  frmHosted = this;
  SetBorderStyle(TBorderStyle::bsNone);
  SetSystemMenu(false);
  SetColor(clBlack);
  SetBounds(0, 0, size.Window.Width, size.Window.Height);

  DrawGrid1 = new TDrawGrid(*this);
  DrawGrid1->SetGridLineWidth(1);
  DrawGrid1->OnDrawCell = [this](int column, int row, const TRect& rect, TCanvas& canvas) {
    // Until the first tiles are loaded this paints nothing.
    if (TileImages) DrawBoardCell(Puzzle, *TileImages, TileBitmap, column, row, rect, canvas);
  };
  LayOutBoard();

  timer_ = std::make_unique<TTimer>();
  Timer1 = timer_.get();
  Timer1->SetInterval(1000);
  Timer1->OnTimer = [] { CountPauseTick(Puzzle); };
}

TfrmHosted::~TfrmHosted() {
  StopSaverThread();
  // A window created later has put itself here, and its pointer must stay.
  if (frmHosted == this) frmHosted = nullptr;
}

void TfrmHosted::SetRandomSource(RandomSource* random) {
  // The source is kept by pointer, so it must outlive its use here. Null goes back to the window's
  // own.
  random_ = random != nullptr ? random : &clockRandom_;
}

void TfrmHosted::StartSaverThread() {
  if (saverThread_ != nullptr) return;
  // The step looks up frmHosted instead of capturing this, so one that runs after the pointer is
  // cleared does nothing.
  saverThread_ = TSaverThread::Run(this, [] {
    if (frmHosted != nullptr) frmHosted->AutoSolveStep();
  });
}

// The thread frees itself once it has ended: after the request it is never touched again.
void TfrmHosted::StopSaverThread() {
  if (saverThread_ != nullptr) saverThread_->Terminate();
  saverThread_ = nullptr;
}

// The grid at the largest scale, at most 1, at which the whole board fits the window.
void TfrmHosted::LayOutBoard() {
  const int n = Puzzle.BoardSize;
  const TSize design = DesignTileSize(n);
  // For a 180 x 460 area and a 5 x 5 board the scale is min(1, 0.5, 1) = 0.5, which gives cells of
  // 36 x 46 and a grid of 180 x 230.
  scale_ = std::min({1.0, double(inside_.Width) / kBoardDesignSize.Width,
                     double(inside_.Height) / kBoardDesignSize.Height});
  cellSize_ = {std::max(1, int(std::floor(design.Width * scale_))),
               std::max(1, int(std::floor(design.Height * scale_)))};
  DrawGrid1->SetColCount(n);
  DrawGrid1->SetRowCount(n);
  DrawGrid1->SetFixedCols(n - 1);
  DrawGrid1->SetFixedRows(n - 1);
  DrawGrid1->SetDefaultColWidth(cellSize_.Width);
  DrawGrid1->SetDefaultRowHeight(cellSize_.Height);
  DrawGrid1->SetBounds(DrawGrid1->Left(), DrawGrid1->Top(),
                       std::max(3, int(std::lround(kBoardDesignSize.Width * scale_))),
                       std::max(3, int(std::lround(kBoardDesignSize.Height * scale_))));
}

void TfrmHosted::LoadPictureTiles() {
  // Tiles are added from 1 upwards, so tile k lands at index k - 1, where DrawBoardCell looks for
  // it.
  TileImages = std::make_unique<TImageList>(cellSize_.Width, cellSize_.Height);
  for (int i = 1; i <= Puzzle.BoardSize * Puzzle.BoardSize; ++i) {
    TileBitmap.LoadScaledFromResourceName(TileName(Puzzle.PictureIndex, Puzzle.BoardSize, i),
                                          cellSize_);
    TileImages->Add(TileBitmap);
  }
}

void TfrmHosted::PlaceBoard() { PlaceGridAtRandom(*DrawGrid1, *random_, inside_.Width, inside_.Height); }

// The tiles are loaded at the cell size of the last layout, so BoardSize must not have changed
// since then.
void TfrmHosted::NewPuzzle() {
  ShuffleBoard(Puzzle, *random_);
  LoadPictureTiles();
  PlaceBoard();
  DrawGrid1->Invalidate();
}

void TfrmHosted::HostResized(THostSize size) {
  if (size.Window.Width <= 0 || size.Window.Height <= 0 || size.Inside.Width <= 0 ||
      size.Inside.Height <= 0)
    return;
  if (size.Window == TSize{Width(), Height()} && size.Inside == inside_) return;
  inside_ = size.Inside;
  SetBounds(Left(), Top(), size.Window.Width, size.Window.Height);
  const TSize before = cellSize_;
  LayOutBoard();
  // Growing from 400 x 500 to 800 x 600 keeps the scale at 1, so the loaded tiles still fit. The
  // puzzle itself goes on from where it was.
  if (!(cellSize_ == before)) LoadPictureTiles();
  PlaceBoard();
  Invalidate();
}

void TfrmHosted::AutoSolveStep() {
  RunSaverStep(Puzzle, *DrawGrid1, [this] { NewPuzzle(); });
}
