// Draws one saver run full screen in a Wayland session, with the board on its own
// surface (WaylandBoardDrawing) or painted by Qt (VARNOK_QT_PAINTING=1, as the caller
// sets it), and takes a screenshot of the output after each chosen step with grim: the
// first board, steps of the solve, the finished picture, the next puzzle at its new
// place and its first steps, the board moved elsewhere and a step there, and last a full
// repaint of that same board. The caller compares the two runs' screenshots, and the
// last two of each run.
// Run by wayland_board_paths.sh as the session's user:
//   wayland_board_paths OUT_FOLDER PREFIX OUTPUT
// Prints "drawn by: wayland" or "drawn by: qt", then "ratio: " and the window's device pixel
// ratio. Exit codes: 0 done, 2 usage or set-up.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QWidget>

#include <cstdio>
#include <random>

#include "engine/AutoSolve.h"
#include "forms/Screen.h"
#include "linux/WaylandBoardDrawing.h"
#include "qt/QtForms.h"
#include "savRun.h"
#include "BoardRun.h"

namespace {


bool Shoot(const QString& file, const QString& output) {
  Settle(400);  // Qt's paint has been committed, and shown, by now
  return QProcess::execute(QStringLiteral("grim"), {QStringLiteral("-o"), output, file}) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: wayland_board_paths OUT_FOLDER PREFIX OUTPUT\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  qputenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none");
  QApplication application(argc, argv);
  const QString prefix = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + QString::fromLocal8Bit(argv[2]);
  const QString output = QString::fromLocal8Bit(argv[3]);
  int shots = 0;
  auto shoot = [&]() { return Shoot(QStringLiteral("%1-%2.png").arg(prefix).arg(++shots, 2, 10, QLatin1Char('0')), output); };

  FixedRandom random;
  TfrmFullScreen form;
  form.SetRandomSource(&random);
  form.FormCreate(Screen().Primary);
  form.Timer1->SetEnabled(false);  // the pause ticks are given by hand, at the same steps in both runs
  const WaylandBoardDrawing drawing(form, *form.DrawGrid1);  // as the saver attaches it
  QWidget* window = QtWidgetOf(form);
  Puzzle.PuzzleActive = false;  // the saver thread's steps change nothing: this program steps
  window->showFullScreen();
  TThread::TerminateAndWaitAll();
  form.SaverThread = nullptr;
  Puzzle.PuzzleActive = true;
  // Full screen and shown, however slow the machine.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 10000 && !(window->windowHandle() != nullptr && window->windowHandle()->isExposed() &&
                                       window->size() == window->screen()->size()))
    Settle(50);
  Settle(500);
  std::printf("drawn by: %s\nratio: %.2f\n", drawing.Drawing() ? "wayland" : "qt", window->devicePixelRatioF());
  if (!shoot()) return 2;  // the first board

  for (int step = 1; Puzzle.ReplayStep < kHistoryLength; ++step) {
    form.AutoSolveStep();
    if ((step <= 3 || step % 60 == 0) && !shoot()) return 2;
  }
  form.AutoSolveStep();  // the last tile
  if (!shoot()) return 2;
  for (int tick = 0; tick < kPauseTicks; ++tick) form.Timer1Timer();
  form.AutoSolveStep();  // the next puzzle, at a new place
  if (!shoot()) return 2;
  for (int step = 0; step < 3; ++step) {
    form.AutoSolveStep();
    if (!shoot()) return 2;
  }
  // The reseeded draws put the next puzzle where the first one was: the board moves
  // here by hand, as a new puzzle moves it, to see it drawn at its new place.
  TDrawGrid& grid = *form.DrawGrid1;
  grid.SetBounds(grid.Left() > 300 ? grid.Left() - 251 : grid.Left() + 251, grid.Top() > 150 ? grid.Top() - 97 : grid.Top() + 97,
                 grid.Width(), grid.Height());
  grid.Invalidate();
  if (!shoot()) return 2;
  form.AutoSolveStep();
  if (!shoot()) return 2;
  // The same board drawn whole: the window and the grid repainted all over. The caller
  // compares it with the screen before.
  form.Invalidate();
  grid.Invalidate();
  if (!shoot()) return 2;
  std::fflush(stdout);
  std::_Exit(0);  // past Qt 6.4's teardown of its Wayland connection, which may hang
}
