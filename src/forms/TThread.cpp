#include "forms/TThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <vector>

// Qt's blocking hand-over uses its own (uninstrumented) semaphore, so ThreadSanitizer
// would not see that the GUI thread's work happens between the worker's call and its
// return. These annotations state that edge; they vanish in other builds.
#if defined(__SANITIZE_THREAD__)
#define VARNOK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VARNOK_TSAN 1
#endif
#endif

#ifdef VARNOK_TSAN
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#define TSAN_ACQUIRE(address) __tsan_acquire(address)
#define TSAN_RELEASE(address) __tsan_release(address)
#else
#define TSAN_ACQUIRE(address) ((void)(address))
#define TSAN_RELEASE(address) ((void)(address))
#endif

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

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || QThread::currentThread() == application->thread();
}

}  // namespace

TThread::TThread() = default;

TThread::~TThread() {
  if (thread_.joinable()) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  if (thread_.joinable()) return;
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
  if (FreeOnTerminate) {
    if (QCoreApplication* application = QCoreApplication::instance())
      QMetaObject::invokeMethod(application, &TThread::ReapFinished, Qt::QueuedConnection);
  }
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (OnGuiThread()) {
    method();
    return;
  }
  TSAN_RELEASE(&syncToken_);
  NoteChange();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, &method] {
        TSAN_ACQUIRE(&syncToken_);
        method();
        TSAN_RELEASE(&syncToken_);
      },
      Qt::BlockingQueuedConnection);
  TSAN_ACQUIRE(&syncToken_);
}

bool TThread::Sleep(int milliseconds) {
  std::unique_lock lock(sleepMutex_);
  sleepWake_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [this] { return Terminated(); });
  return !Terminated();
}

// Joins every finished thread and deletes those that free themselves. GUI thread only.
void TThread::ReapFinished() {
  std::vector<TThread*> done;
  {
    std::lock_guard lock(Threads().mutex);
    auto& live = Threads().live;
    for (TThread* thread : live)
      if (thread->finished_) done.push_back(thread);
    live.erase(std::remove_if(live.begin(), live.end(), [](TThread* t) { return t->finished_; }),
               live.end());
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    ReapFinished();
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
