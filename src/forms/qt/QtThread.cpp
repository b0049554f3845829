#include "forms/TThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

// A call is posted to the GUI thread through Qt's event queue, whose locking is inside
// Qt and invisible to ThreadSanitizer when Qt is not instrumented. The annotations state
// that posting an event happens before its delivery; they vanish in other builds.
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

// Receives the calls and the end notices of the workers on the GUI thread.
class TCallReceiver final : public QObject {
 public:
  using QObject::QObject;
  bool event(QEvent* event) override;
};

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

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kReapEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// The event that carries a call. An event that Qt drops undelivered (its receiver or the
// application went away) still releases the worker.
class CallEvent final : public QEvent {
 public:
  CallEvent(TThread* thread, const std::function<void()>* method)
      : QEvent(kCallEvent), thread_(thread), method_(method) {}
  ~CallEvent() override {
    TSAN_ACQUIRE(this);
    if (thread_ != nullptr) thread_->callDone_.release();
  }
  void Run() {
    TSAN_ACQUIRE(this);
    struct ReleaseOnExit {
      TThread* thread;
      ~ReleaseOnExit() { thread->callDone_.release(); }
    } release{std::exchange(thread_, nullptr)};
    (*method_)();
  }

 private:
  TThread* thread_;
  const std::function<void()>* method_;
};

namespace {

QPointer<TCallReceiver>& ReceiverSlot() {
  static QPointer<TCallReceiver> receiver;
  return receiver;
}

// GUI thread: the receiver, made with the application as its parent.
TCallReceiver* Receiver() {
  QPointer<TCallReceiver>& receiver = ReceiverSlot();
  if (receiver.isNull() && QCoreApplication::instance() != nullptr)
    receiver = new TCallReceiver(QCoreApplication::instance());
  return receiver.data();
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
  receiver_ = Receiver();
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
  if (FreeOnTerminate && receiver_ != nullptr) {
    auto* notice = new QEvent(kReapEvent);
    TSAN_RELEASE(notice);
    QCoreApplication::postEvent(receiver_, notice);
  }
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (receiver_ == nullptr || OnGuiThread()) {
    method();
    return;
  }
  auto* event = new CallEvent(this, &method);
  TSAN_RELEASE(event);
  NoteChange();
  QCoreApplication::postEvent(receiver_, event);
  callDone_.acquire();
}

bool TThread::SynchronizeAndSleep(const std::function<void()>& method, int milliseconds) {
  if (receiver_ == nullptr || OnGuiThread() || milliseconds <= 0) {
    Synchronize(method);
    return milliseconds <= 0 || Sleep(milliseconds);
  }
  auto* event = new CallEvent(this, &method);
  TSAN_RELEASE(event);
  NoteChange();
  QCoreApplication::postEvent(receiver_, event);
  const bool slept = Sleep(milliseconds);
  callDone_.acquire();  // long released unless the GUI thread was busy for the whole delay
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
    if (TCallReceiver* receiver = ReceiverSlot().data()) QCoreApplication::sendPostedEvents(receiver, 0);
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

bool TCallReceiver::event(QEvent* event) {
  TSAN_ACQUIRE(event);  // the events of the workers were released when posted
  if (event->type() == kCallEvent) {
    static_cast<CallEvent*>(event)->Run();
    return true;
  }
  if (event->type() == kReapEvent) {
    TThread::ReapFinishedThreads();
    return true;
  }
  return QObject::event(event);
}
