#pragma once
// The hosted window: the self-solving puzzle inside a window that another program owns,
// such as a screen-saver daemon's full-screen window or the preview pane of its settings.
// It is as large as that window, takes no input, changes no cursor and writes nothing to
// the store. A board larger than the window is shown whole, scaled down. The window that
// hosts it, and how its size changes and when it goes, are the platform's (linux/HostedMode).

#include <memory>

#include "SaverBoard.h"
#include "engine/RandomSource.h"
#include "forms/Forms.h"
#include "forms/Grids.h"
#include "forms/Timers.h"

class TSaverThread;

// The host window's size in logical pixels. Where the host's device pixels are no whole
// number of logical ones (a fractional pixel ratio, an odd size at twice the scale) the
// window covers `Window`, rounded up so no pixel of the host is left, and the board is
// fitted and placed within `Inside`, rounded down so none of it is cut off.
struct THostSize {
  TSize Window;
  TSize Inside;
};

class TfrmHosted final : public TForm {
 public:
  // A window of the host's size now.
  explicit TfrmHosted(THostSize size);
  ~TfrmHosted() override;

  TDrawGrid* DrawGrid1;
  // The one-second count of the pause on the finished picture.
  TTimer* Timer1;
  // The tiles of the current picture at the board's cell size (image k - 1 holds tile k).
  std::unique_ptr<TImageList> TileImages;
  TBitmap TileBitmap;

  // The next puzzle: a new shuffle, its picture's tiles, a new place for the board.
  void NewPuzzle();
  // One step of the automatic solve; what the saver thread runs on this thread.
  void AutoSolveStep();
  // The host window has a new size: the board is scaled and placed again inside it.
  void HostResized(THostSize size);

  void SetRandomSource(RandomSource* random);

  // Starts the saver thread; asks it to stop.
  void StartSaverThread();
  void StopSaverThread();

 private:
  void LayOutBoard();
  void LoadPictureTiles();
  void PlaceBoard();

  TSize inside_;
  double scale_ = 1.0;
  TSize cellSize_;
  TSaverThread* saverThread_ = nullptr;
  std::unique_ptr<TTimer> timer_;
  ClockRandom clockRandom_;
  RandomSource* random_ = &clockRandom_;
};

// The hosted window; set while one exists.
extern TfrmHosted* frmHosted;
