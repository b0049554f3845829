// The saver thread: a loop that hands one step to the GUI thread, then sleeps.

#include "savRun.h"

TSaverBasics::TSaverBasics(QWidget* surface, const QRect& area) : surface_(surface), area_(area) {
  FreeOnTerminate = true;
}

void TSaverBasics::Execute() {
  if (surface_ != nullptr) {
    while (!Terminated()) {
      // StepDelay is written before the thread exists; the sleep ends early on the stop
      // request, so leaving never waits for a whole delay. The sleep runs from the
      // hand-over on, so the thread wakes once a step and steps stay StepDelay apart.
      SynchronizeAndSleep([this] { Step(); }, Puzzle.StepDelay);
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
