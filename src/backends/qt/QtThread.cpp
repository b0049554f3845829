// TThread's calls into the GUI thread on Qt: an event posted to a receiver object that
// lives on the GUI thread. Qt delivers it in every event loop of that thread, the modal
// loops of dialogs and message boxes included.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <utility>

#include "forms/TThread.h"
#include "forms/TThreadCalls.h"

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

const QEvent::Type kCallEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kReapEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// The event that carries a call. An event that Qt drops undelivered (its receiver or the
// application went away) still releases the worker.
class CallEvent final : public QEvent {
 public:
  explicit CallEvent(const ThreadCall& call) : QEvent(kCallEvent), call_(call) {}
  ~CallEvent() override {
    TSAN_ACQUIRE(this);
    if (pending_) call_.Drop();
  }
  void Run() {
    TSAN_ACQUIRE(this);
    if (std::exchange(pending_, false)) call_.Run();
  }

 private:
  ThreadCall call_;
  bool pending_ = true;
};

QPointer<TCallReceiver>& ReceiverSlot() {
  static QPointer<TCallReceiver> receiver;
  return receiver;
}

void PostToReceiver(TCallReceiver* receiver, QEvent* event) {
  TSAN_RELEASE(event);
  QCoreApplication::postEvent(receiver, event);
}

}  // namespace

namespace thread_calls {

// The receiver is made with the application as its parent.
TCallReceiver* Receiver() {
  QPointer<TCallReceiver>& receiver = ReceiverSlot();
  if (receiver.isNull() && QCoreApplication::instance() != nullptr)
    receiver = new TCallReceiver(QCoreApplication::instance());
  return receiver.data();
}

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application == nullptr || QThread::currentThread() == application->thread();
}

void Post(TCallReceiver* receiver, const ThreadCall& call) {
  PostToReceiver(receiver, new CallEvent(call));
}

void PostReap(TCallReceiver* receiver) { PostToReceiver(receiver, new QEvent(kReapEvent)); }

void ServePosted() {
  if (TCallReceiver* receiver = ReceiverSlot().data()) QCoreApplication::sendPostedEvents(receiver, 0);
}

}  // namespace thread_calls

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
