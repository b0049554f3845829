// The display-less back end's threads: none. A started thread counts as live but its
// body never runs; a test of the forms steps by hand what the thread would have asked
// for. Stopping all live threads frees those that free themselves.

#include <algorithm>
#include <utility>
#include <vector>

#include "forms/TThread.h"

namespace {

std::vector<TThread*>& Live() {
  static std::vector<TThread*> live;
  return live;
}

}  // namespace

TThread::TThread() = default;

TThread::~TThread() { std::erase(Live(), this); }

void TThread::Start() {
  if (std::find(Live().begin(), Live().end(), this) == Live().end()) Live().push_back(this);
}

void TThread::Terminate() { terminated_.store(true, std::memory_order_release); }

bool TThread::Finished() const { return finished_; }

void TThread::ThreadProc() {}

void TThread::Synchronize(const std::function<void()>& method) { method(); }

bool TThread::SynchronizeAndSleep(const std::function<void()>& method, int) {
  method();
  return !Terminated();
}

bool TThread::Sleep(int) { return !Terminated(); }

void TThread::ReapFinishedThreads() {}

void TThread::ServeUntil(const std::function<bool()>&) {}

void TThread::WaitFor() { std::erase(Live(), this); }

void TThread::TerminateAndWaitAll() {
  const std::vector<TThread*> live = std::exchange(Live(), {});
  for (TThread* thread : live) {
    thread->Terminate();
    thread->finished_ = true;
    if (thread->OnTerminate) thread->OnTerminate();
    if (thread->FreeOnTerminate) delete thread;
  }
}

int TThread::LiveCount() { return static_cast<int>(Live().size()); }
