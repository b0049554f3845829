// TThread's calls into the GUI thread on Win32: a message posted to a message-only window
// made on the GUI thread. Every message loop of that thread dispatches it, the modal
// loops of the dialogs and of MessageBoxW included, so a worker's call is served while a
// dialog is open.

#include "forms/TThread.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

constexpr UINT kCallMessage = WM_APP + 1;  // lParam: the TThread, whose call is pending
constexpr UINT kReapMessage = WM_APP + 2;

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

DWORD guiThread = 0;
HWND receiverWindow = nullptr;

bool OnGuiThread() { return guiThread == 0 || GetCurrentThreadId() == guiThread; }

}  // namespace

// The receiver is the message-only window; this class only gives the calls a friend.
class TCallReceiver {};

// Runs the pending call of a worker on the GUI thread and releases the worker.
class CallEvent {
 public:
  static void Run(TThread* thread, const std::function<void()>* method) {
    struct ReleaseOnExit {
      TThread* thread;
      ~ReleaseOnExit() { thread->callDone_.release(); }
    } release{thread};
    (*method)();
  }
};

namespace {

// The method a worker waits on, set before the message is posted.
struct PendingCall {
  TThread* thread;
  const std::function<void()>* method;
};

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallMessage) {
    auto* call = reinterpret_cast<PendingCall*>(lParam);
    const PendingCall copy = *call;
    delete call;
    CallEvent::Run(copy.thread, copy.method);
    return 0;
  }
  if (message == kReapMessage) {
    TThread::ReapFinishedThreads();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// GUI thread: the receiver, made on the first start of a thread.
HWND Receiver() {
  if (receiverWindow != nullptr) return receiverWindow;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ReceiverProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VarnokThreadCalls";
  RegisterClassExW(&windowClass);
  receiverWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                   nullptr, windowClass.hInstance, nullptr);
  guiThread = GetCurrentThreadId();
  return receiverWindow;
}

// Waits until the GUI thread has run the call. In GCC 12's library for this target a
// semaphore's plain acquire can miss its release (the wait has no futex to sleep on and
// a wake-up may be lost), which left a worker asleep for good after its call had run;
// a wait in short slices sees the release at the latest one slice later.
void AwaitCall(std::binary_semaphore& done) {
  while (!done.try_acquire_for(std::chrono::milliseconds(5))) {
  }
}

// Posts the call; a post that fails (no receiver any more) runs nothing and releases.
void Post(TThread* thread, const std::function<void()>* method, std::binary_semaphore& done) {
  auto* call = new PendingCall{thread, method};
  NoteChange();
  if (PostMessageW(receiverWindow, kCallMessage, 0, reinterpret_cast<LPARAM>(call)) == 0) {
    delete call;
    done.release();
  }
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
  Receiver();
  receiver_ = reinterpret_cast<TCallReceiver*>(receiverWindow);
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
  if (FreeOnTerminate) PostMessageW(receiverWindow, kReapMessage, 0, 0);
}

void TThread::Synchronize(const std::function<void()>& method) {
  if (receiver_ == nullptr || OnGuiThread()) {
    method();
    return;
  }
  Post(this, &method, callDone_);
  AwaitCall(callDone_);
}

bool TThread::SynchronizeAndSleep(const std::function<void()>& method, int milliseconds) {
  if (receiver_ == nullptr || OnGuiThread() || milliseconds <= 0) {
    Synchronize(method);
    return milliseconds <= 0 || Sleep(milliseconds);
  }
  Post(this, &method, callDone_);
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
    MSG message;
    while (receiverWindow != nullptr &&
           PeekMessageW(&message, receiverWindow, 0, 0, PM_REMOVE) != 0)
      DispatchMessageW(&message);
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
