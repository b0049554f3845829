// The saver thread: a loop that hands one step to the GUI thread, then sleeps.

#include <utility>

#include "savRun.h"

TSaverThread::TSaverThread(TControl* surface, std::function<void()> step)
    : surface_(surface), step_(std::move(step)) {
  FreeOnTerminate = true;
}

TSaverThread* TSaverThread::Run(TControl* surface, std::function<void()> step) {
  auto* thread = new TSaverThread(surface, std::move(step));
  thread->Start();
  return thread;
}

void TSaverThread::Execute() {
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

void TSaverThread::Step() {
  if (step_) step_();
}
