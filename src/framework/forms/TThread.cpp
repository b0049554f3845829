#include "forms/TThread.h"

#include <chrono>
#include <vector>

#include "forms/TThreadCalls.h"

namespace {

// Every started, not yet reaped thread. `changes` counts hand-overs and endings so the
// GUI thread can sleep until a worker needs it.
struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  unsigned long changes = 0;
  std::vector<TThread*> live;
};

Registry& Threads() {
  static Registry registry;
  return registry;
}

void NoteChange() {
  Registry& registry = Threads();
  {
    std::lock_guard lock(registry.mutex);
    ++registry.changes;
  }
  registry.changed.notify_all();
}

// Waits until the GUI thread has run the call (or dropped it).
void AwaitCall(std::binary_semaphore& done) {
#ifdef _WIN32
  // In GCC 12's library for Windows a semaphore's plain acquire can miss its release (the
  // wait has no futex to sleep on and a wake-up may be lost), which left a worker asleep
  // for good after its call had run; a wait in short slices sees the release at the
  // latest one slice later.
  while (!done.try_acquire_for(std::chrono::milliseconds(5))) {
  }
#else
  done.acquire();
#endif
}

}  // namespace

void ThreadCall::Run() const {
  struct ReleaseOnExit {
    TThread* thread;
    ~ReleaseOnExit() { thread->callDone_.release(); }
  } release{thread};
  (*method)();
}

void ThreadCall::Drop() const { thread->callDone_.release(); }

TThread::TThread() = default;

TThread::~TThread() {
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  if (thread_.joinable()) return;
  receiver_ = thread_calls::Receiver();
  {
    std::lock_guard lock(Threads().mutex);
    Threads().live.push_back(this);
  }
  thread_ = std::thread(&TThread::ThreadProc, this);
}

void TThread::Terminate() {
  terminated_.store(true, std::memory_order_release);
  { std::lock_guard lock(sleepMutex_); }  // a sleeper is either waiting now or sees the flag
  sleepWake_.notify_all();
}

bool TThread::Finished() const {
  std::lock_guard lock(Threads().mutex);
  return finished_;
}

void TThread::ThreadProc() {
  try {
    Execute();
  } catch (...) {
    // A worker's failure ends the worker, never the program.
  }
  {
    std::lock_guard lock(Threads().mutex);
    finished_ = true;
    ++Threads().changes;
  }
  Threads().changed.notify_all();
  if (FreeOnTerminate && receiver_ != nullptr) thread_calls::PostReap(receiver_);
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (receiver_ == nullptr || thread_calls::OnGuiThread()) {
    method();
    return;
  }
  NoteChange();
  thread_calls::Post(receiver_, ThreadCall{this, &method});
  AwaitCall(callDone_);
}

bool TThread::SynchronizeAndSleep(const std::function<void()>& method, int milliseconds) {
  if (receiver_ == nullptr || thread_calls::OnGuiThread() || milliseconds <= 0) {
    Synchronize(method);
    return milliseconds <= 0 || Sleep(milliseconds);
  }
  NoteChange();
  thread_calls::Post(receiver_, ThreadCall{this, &method});
  const bool slept = Sleep(milliseconds);
  AwaitCall(callDone_);  // long released unless the GUI thread was busy for the whole delay
  return slept;
}

bool TThread::Sleep(int milliseconds) {
  std::unique_lock lock(sleepMutex_);
  sleepWake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return Terminated(); });
  return !Terminated();
}

// Joins every finished thread and deletes those that free themselves. GUI thread only.
void TThread::ReapFinishedThreads() {
  std::vector<TThread*> done;
  {
    std::lock_guard lock(Threads().mutex);
    auto& live = Threads().live;
    for (TThread* thread : live)
      if (thread->finished_) done.push_back(thread);
    std::erase_if(live, [](TThread* t) { return t->finished_; });
  }
  for (TThread* thread : done) {
    thread->thread_.join();
    thread->reaped_ = true;
    if (thread->OnTerminate) thread->OnTerminate();
    if (thread->FreeOnTerminate) delete thread;
  }
}

// Serves queued calls of the workers and reaps those that end, until `done` holds.
void TThread::ServeUntil(const std::function<bool()>& done) {
  Registry& registry = Threads();
  for (;;) {
    unsigned long seen;
    {
      std::lock_guard lock(registry.mutex);
      seen = registry.changes;
    }
    thread_calls::ServePosted();
    ReapFinishedThreads();
    if (done()) return;
    std::unique_lock lock(registry.mutex);
    registry.changed.wait_for(lock, std::chrono::milliseconds(5),
                              [&] { return registry.changes != seen; });
  }
}

void TThread::WaitFor() {
  if (!thread_.joinable() || reaped_) return;
  ServeUntil([this] { return reaped_; });
}

void TThread::TerminateAndWaitAll() {
  {
    std::lock_guard lock(Threads().mutex);
    for (TThread* thread : Threads().live) thread->Terminate();
  }
  ServeUntil([] { return LiveCount() == 0; });
}

int TThread::LiveCount() {
  std::lock_guard lock(Threads().mutex);
  return static_cast<int>(Threads().live.size());
}
