// The saver thread: a loop that hands one step to the GUI thread, then sleeps.

#include "savRun.h"

TSaverBasics::TSaverBasics(QWidget* surface, const QRect& area) : surface_(surface), area_(area) {
  FreeOnTerminate = true;
}

void TSaverBasics::Execute() {
  if (surface_ != nullptr) {
    while (!Terminated()) {
      Synchronize([this] { Step(); });
      // StepDelay is written before the thread exists; the sleep ends early on the stop
      // request, so leaving never waits for a whole delay.
      const int delay = Puzzle.StepDelay;
      if (delay > 0) Sleep(delay);
    }
  }
  Finish();
}

TSaverThread::TSaverThread(QWidget* surface, const QRect& area) : TSaverBasics(surface, area) {
  Start();
}

void TSaverThread::Step() {
  if (frmFullScreen != nullptr) frmFullScreen->AutoSolveStep();
}
