#pragma once
// The back end's part of TThread (forms/TThread.cpp holds the rest): how a worker's call
// reaches the GUI thread, and how the GUI thread, while it waits for its workers, keeps
// serving their calls. Qt posts an event (forms/qt/QtThread.cpp), Win32 a message to a
// window of its own (forms/win32/Win32Thread.cpp).

#include <functional>

class TCallReceiver;
class TThread;

// A worker's call waiting for the GUI thread. The back end carries it there and calls
// Run(); a call it can no longer deliver (the receiver went away) it ends with Drop().
// Exactly one of the two, once: either releases the waiting worker.
struct ThreadCall {
  TThread* thread;
  const std::function<void()>* method;

  void Run() const;
  void Drop() const;
};

namespace thread_calls {

// GUI thread, as a thread starts: the object that takes the calls, made on first use;
// null when there is nobody to take them, and the calls then run on the worker itself.
TCallReceiver* Receiver();
// The caller is the GUI thread, or no GUI thread is known.
bool OnGuiThread();
// Worker: hands `call` to the receiver's thread.
void Post(TCallReceiver* receiver, const ThreadCall& call);
// Worker, as a thread that frees itself ends: the GUI thread is to reap it.
void PostReap(TCallReceiver* receiver);
// GUI thread: runs the calls and reap notices posted so far.
void ServePosted();

}  // namespace thread_calls
