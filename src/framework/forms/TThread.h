#pragma once
// TThread: a worker thread with a stop request, an interruptible sleep and blocking
// calls into the GUI thread (Synchronize), on std::thread; the back end delivers the
// calls on the GUI thread (forms/TThreadCalls.h: a Qt event, a Win32 window message).
//
// Exit rule: the GUI thread never joins a worker that may be waiting in Synchronize
// (that deadlocks) and never lets a running worker outlive the program (that aborts or
// crashes). TerminateAndWaitAll() asks every live thread to stop and serves their queued
// calls until each has finished, then joins them; the program calls it when its message
// loop has ended.
//
// The most derived class calls Start() at the end of its constructor, so the body never
// runs on a half-built object.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <semaphore>
#include <thread>

class TCallReceiver;

class TThread {
 public:
  TThread();
  virtual ~TThread();
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // When set before Start(), the thread object is deleted on the GUI thread once its
  // body has ended; nobody else may delete it then.
  bool FreeOnTerminate = false;
  // Runs on the GUI thread after the body has ended (before a free-on-terminate delete).
  std::function<void()> OnTerminate;

  void Start();
  // Sets the stop request and wakes the thread's sleep; returns at once.
  void Terminate();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  bool Finished() const;

  // GUI thread: waits for this thread to end while serving its queued calls, then joins.
  // Only for threads without FreeOnTerminate.
  void WaitFor();

  // GUI thread: stops every live thread and waits for all of them as WaitFor does.
  static void TerminateAndWaitAll();
  // Live threads: started and not yet reaped.
  static int LiveCount();
  // GUI thread: joins the threads whose body has ended; deletes those that free themselves.
  static void ReapFinishedThreads();

 protected:
  virtual void Execute() = 0;
  // Runs `method` on the GUI thread and returns when it has run there. Also served
  // inside modal loops (dialogs, message boxes).
  void Synchronize(const std::function<void()>& method);
  // Synchronize, then Sleep(milliseconds), with the sleep counted from the hand-over: the
  // thread sleeps once a cycle, not once for the call and once more for the delay, and the
  // GUI thread's end of the call wakes nobody. Returns when both the call has run and the
  // sleep has ended (early on the stop request); false when woken by the stop request.
  bool SynchronizeAndSleep(const std::function<void()>& method, int milliseconds);
  // Sleeps `milliseconds`, or less when Terminate() is called. Returns false when woken
  // by the stop request.
  bool Sleep(int milliseconds);

 private:
  void ThreadProc();
  static void ServeUntil(const std::function<bool()>& done);

  TCallReceiver* receiver_ = nullptr;  // GUI-thread object that takes the calls; set by Start()
  std::thread thread_;
  std::atomic<bool> terminated_{false};
  bool finished_ = false;  // guarded by the registry mutex
  bool reaped_ = false;    // GUI thread only
  std::mutex sleepMutex_;
  std::condition_variable sleepWake_;
  // Released by the GUI thread when the pending Synchronize call has run (or was dropped).
  // A member, not a stack object: the thread object outlives every pending call, so the
  // release needs no lock and the waiting worker wakes exactly once.
  std::binary_semaphore callDone_{0};

  friend struct ThreadCall;
};
