// TThread in a page without shared memory: each thread's body runs on a fiber of its
// own (emscripten's fibers, on Asyncify), and the page's one real thread switches to it
// when it is due. A synchronised call switches back and waits in the page's loop as any
// event does, so calls are served inside modal showings too; a sleep is a time at which
// the loop next resumes the fiber, cut short by the stop request. Only the loop on the
// main stack switches to a fiber, and a fiber only ever switches back to it.

#include <emscripten.h>
#include <emscripten/fiber.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "forms/TThread.h"
#include "web/WebForms.h"

namespace {

constexpr std::size_t kFiberStack = 128 * 1024;
constexpr std::size_t kAsyncifyStack = 64 * 1024;
constexpr std::size_t kMainAsyncifyStack = 256 * 1024;

struct Worker {
  enum class State { Due, Calling, Sleeping, Running, Ended };
  TThread* thread = nullptr;
  std::function<void()> body;
  State state = State::Due;
  double wakeAt = 0;      // Sleeping: when the sleep ends
  double sleepUntil = 0;  // Calling: when the sleep that follows the call ends
  const std::function<void()>* call = nullptr;
  emscripten_fiber_t fiber{};
  std::unique_ptr<char[]> cStack{new char[kFiberStack]};
  std::unique_ptr<char[]> asyncifyStack{new char[kAsyncifyStack]};
};

emscripten_fiber_t mainFiber;
std::unique_ptr<char[]> mainAsyncifyStack;
std::vector<std::unique_ptr<Worker>> workers;  // started, not yet reaped
Worker* running = nullptr;                     // the fiber that runs now; null on the main stack

Worker* Find(const TThread* thread) {
  for (const auto& worker : workers)
    if (worker->thread == thread) return worker.get();
  return nullptr;
}

void SwitchToMain(Worker* worker) { emscripten_fiber_swap(&worker->fiber, &mainFiber); }

void FiberEntry(void* argument) {
  auto* worker = static_cast<Worker*>(argument);
  worker->body();
  worker->state = Worker::State::Ended;
  for (;;) SwitchToMain(worker);  // never resumed
}

}  // namespace

bool web_threads::ServeDue(double now) {
  for (std::size_t i = 0; i < workers.size(); ++i) {
    Worker* worker = workers[i].get();
    if (worker->state == Worker::State::Calling) {
      worker->state = Worker::State::Sleeping;
      worker->wakeAt = worker->sleepUntil;
      const std::function<void()>* call = std::exchange(worker->call, nullptr);
      (*call)();
      return true;  // the call may have run a loop of its own that changed the workers
    }
    const bool due = worker->state == Worker::State::Due ||
                     (worker->state == Worker::State::Sleeping &&
                      (now >= worker->wakeAt || worker->thread->Terminated()));
    if (!due) continue;
    worker->state = Worker::State::Running;
    running = worker;
    emscripten_fiber_swap(&mainFiber, &worker->fiber);
    running = nullptr;
    return true;
  }
  return false;
}

double web_threads::NextWake() {
  double next = -1;
  for (const auto& worker : workers)
    if (worker->state == Worker::State::Sleeping && (next < 0 || worker->wakeAt < next))
      next = worker->wakeAt;
  return next;
}

TThread::TThread() = default;

TThread::~TThread() {
  if (Find(this) != nullptr && !reaped_) {
    Terminate();
    WaitFor();
  }
}

void TThread::Start() {
  if (Find(this) != nullptr || reaped_) return;
  if (!mainAsyncifyStack) {
    mainAsyncifyStack.reset(new char[kMainAsyncifyStack]);
    emscripten_fiber_init_from_current_context(&mainFiber, mainAsyncifyStack.get(),
                                               kMainAsyncifyStack);
  }
  auto worker = std::make_unique<Worker>();
  worker->thread = this;
  worker->body = [this] { ThreadProc(); };
  emscripten_fiber_init(&worker->fiber, FiberEntry, worker.get(), worker->cStack.get(),
                        kFiberStack, worker->asyncifyStack.get(), kAsyncifyStack);
  workers.push_back(std::move(worker));
}

void TThread::Terminate() { terminated_.store(true, std::memory_order_release); }

bool TThread::Finished() const { return finished_; }

void TThread::ThreadProc() {
  try {
    Execute();
  } catch (...) {
    // A worker's failure ends the worker, never the program.
  }
  finished_ = true;
}

void TThread::Synchronize(const std::function<void()>& method) {
  Worker* worker = running;
  if (worker == nullptr || worker->thread != this) {
    method();
    return;
  }
  worker->call = &method;
  worker->sleepUntil = 0;
  worker->state = Worker::State::Calling;
  SwitchToMain(worker);
}

bool TThread::SynchronizeAndSleep(const std::function<void()>& method, int milliseconds) {
  Worker* worker = running;
  if (worker == nullptr || worker->thread != this) {
    method();
    return !Terminated();
  }
  worker->call = &method;
  worker->sleepUntil = emscripten_get_now() + std::max(0, milliseconds);
  worker->state = Worker::State::Calling;
  SwitchToMain(worker);
  return !Terminated();
}

bool TThread::Sleep(int milliseconds) {
  Worker* worker = running;
  if (worker == nullptr || worker->thread != this) return !Terminated();
  worker->wakeAt = emscripten_get_now() + std::max(0, milliseconds);
  worker->state = Worker::State::Sleeping;
  SwitchToMain(worker);
  return !Terminated();
}

void TThread::ReapFinishedThreads() {
  if (running != nullptr) return;  // only the main stack frees fibers
  std::vector<std::unique_ptr<Worker>> ended;
  for (auto& worker : workers)
    if (worker->state == Worker::State::Ended) ended.push_back(std::move(worker));
  std::erase(workers, nullptr);
  for (auto& worker : ended) {
    TThread* thread = worker->thread;
    thread->reaped_ = true;
    if (thread->OnTerminate) thread->OnTerminate();
    if (thread->FreeOnTerminate) delete thread;
  }
}

void TThread::ServeUntil(const std::function<bool()>& done) { WebForms::RunUntil(done); }

void TThread::WaitFor() {
  if (reaped_ || Find(this) == nullptr) return;
  ServeUntil([this] { return reaped_; });
}

void TThread::TerminateAndWaitAll() {
  for (const auto& worker : workers) worker->thread->Terminate();
  ServeUntil([] { return LiveCount() == 0; });
}

int TThread::LiveCount() { return static_cast<int>(workers.size()); }
