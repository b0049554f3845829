#pragma once
// The hosted run mode: the self-solving puzzle inside a window that another program owns,
// such as a screen-saver daemon's full-screen window or the preview pane of its settings.
// Our own window is a child of that window, as large as it; it takes no input, changes no
// cursor and writes nothing to the store. A board larger than the window is shown whole,
// scaled down. The daemon ends the program with a signal, or by destroying its window.

#include <QAbstractNativeEventFilter>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/RandomSource.h"

class QApplication;
class QtDrawGrid;
class TSaverThread;
class XcbBlackWindow;
class XcbBoardPainter;

class TfrmHosted final : public QWidget, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  // `hostWindow` is the X window to draw in, `hostSize` its size now.
  TfrmHosted(std::uint32_t hostWindow, QSize hostSize, QWidget* parent = nullptr);
  ~TfrmHosted() override;

  QtDrawGrid* DrawGrid1;
  // The tiles of the current picture at the board's cell size (image k - 1 holds tile k).
  std::vector<QPixmap> TileImages;

  // The next puzzle: a new shuffle, its picture's tiles, a new place for the board.
  void NewPuzzle();
  // One step of the automatic solve; what the saver thread runs on this thread.
  void AutoSolveStep();
  // The host window has a new size: the board is scaled and placed again inside it.
  void HostResized(QSize size);

  std::uint32_t HostWindow() const { return hostWindow_; }

  void SetRandomSource(RandomSource* random);
  // On X11 the X server draws the board from uploaded tiles and the window's black comes
  // from its X background (linux/XcbBoardPainter.h, linux/XcbBlackWindow.h), as in the
  // full-screen saver; elsewhere Qt paints. Call once the window has its final parent.
  void AttachXDrawing();

  // Starts the saver thread; asks it to stop.
  void StartSaverThread();
  void StopSaverThread();

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  QPaintEngine* paintEngine() const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void LayOutBoard();
  void LoadPictureTiles();
  void PlaceBoard();
  void DrawCell(int column, int row, const QRect& rect, QPainter& canvas);
  // The tile a cell shows (k: tile k), or 0 for a black cell.
  int ShownPiece(int column, int row) const;

  std::uint32_t hostWindow_;
  QSize hostSize_;
  double scale_ = 1.0;
  QSize cellSize_;
  TSaverThread* saverThread_ = nullptr;
  std::unique_ptr<XcbBoardPainter> boardPainter_;  // null: Qt paints the board
  std::unique_ptr<XcbBlackWindow> blackWindow_;
  ClockRandom clockRandom_;
  RandomSource* random_ = &clockRandom_;
};

// The hosted window; set while one exists.
extern TfrmHosted* frmHosted;

// Runs the hosted mode on the window that the command line named (Hosted): draws until a
// signal comes or the window goes, and returns the exit code.
int RunHosted(QApplication& application);
