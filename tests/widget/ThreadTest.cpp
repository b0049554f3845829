// The worker thread and the saver loop: blocking calls into the GUI thread (also inside
// a modal dialog), a clean exit while the worker sleeps or waits for its call, threads
// that free themselves, and the saver loop's step, delay and stop.

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "SaverTestSupport.h"
#include "savRun.h"

namespace {

class ScriptedThread : public TThread {
 public:
  explicit ScriptedThread(std::function<void(ScriptedThread&)> body) : body_(std::move(body)) {}
  ~ScriptedThread() override {
    Terminate();
    WaitFor();
  }
  using TThread::Sleep;
  using TThread::Synchronize;
  using TThread::SynchronizeAndSleep;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(ScriptedThread&)> body_;
};

class ThreadTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TThread::TerminateAndWaitAll();
    EXPECT_EQ(TThread::LiveCount(), 0);
  }
};

TEST_F(ThreadTest, SynchronizeRunsOnTheGuiThreadAndReturnsWhenItHasRun) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id ranOn;
  int value = 0;
  int seenAfterReturn = 0;
  ScriptedThread thread([&](ScriptedThread& self) {
    self.Synchronize([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
    });
    seenAfterReturn = value;
  });
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(ranOn, gui);
  EXPECT_EQ(seenAfterReturn, 42);
}

TEST_F(ThreadTest, CallsKeepArrivingWhileAModalDialogIsOpen) {
  int callsServed = 0;
  ScriptedThread thread([&](ScriptedThread& self) {
    while (!self.Terminated()) {
      self.Synchronize([&] { ++callsServed; });
      self.Sleep(5);
    }
  });
  QDialog dialog;
  int atOpen = -1;
  QTimer watch;
  watch.setInterval(5);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (atOpen < 0) atOpen = callsServed;
    if (callsServed >= atOpen + 5) dialog.accept();
  });
  QTimer::singleShot(20000, &dialog, &QDialog::reject);  // never hang the suite
  watch.start();
  thread.Start();
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}

TEST_F(ThreadTest, ExitServesAWorkerBlockedInSynchronize) {
  std::atomic<bool> calling{false};
  int served = 0;
  auto* thread = new ScriptedThread([&](ScriptedThread& self) {
    while (!self.Terminated()) {
      calling = true;
      self.Synchronize([&] { ++served; });
    }
  });
  thread->Start();
  // The GUI thread serves nothing here, so the worker is stuck in its first call.
  while (!calling) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  TThread::TerminateAndWaitAll();
  EXPECT_TRUE(thread->Finished());
  EXPECT_GE(served, 1);
  delete thread;
}

TEST_F(ThreadTest, StopRequestCutsASleepShort) {
  std::atomic<bool> sleeping{false};
  std::atomic<int> sleepResult{-1};
  ScriptedThread thread([&](ScriptedThread& self) {
    sleeping = true;
    sleepResult = self.Sleep(600000) ? 1 : 0;
  });
  thread.Start();
  while (!sleeping) std::this_thread::yield();
  TThread::TerminateAndWaitAll();
  EXPECT_EQ(sleepResult.load(), 0);
}

// The saver loop's call with its delay: it returns only when the call has run, even when
// the delay ends first (the GUI thread was busy) or the stop request cuts it short.
TEST_F(ThreadTest, SynchronizeAndSleepReturnsOnlyAfterTheCallHasRun) {
  struct Case {
    const char* what;
    int delayMs;
    bool stopWhileWaiting;
  };
  const Case cases[] = {
      {"the delay ends while the GUI thread serves nothing", 1, false},
      {"the stop request comes during a long delay", 600000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::atomic<bool> handedOver{false};
    std::atomic<bool> ran{false};
    std::atomic<int> ranBeforeReturn{-1};
    std::atomic<int> result{-1};
    ScriptedThread thread([&](ScriptedThread& self) {
      handedOver = true;
      result = self.SynchronizeAndSleep([&] { ran = true; }, c.delayMs) ? 1 : 0;
      ranBeforeReturn = ran ? 1 : 0;
    });
    thread.Start();
    while (!handedOver) std::this_thread::yield();
    // Nothing is served for a while: the worker must still be waiting for its call.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(ranBeforeReturn.load(), -1);
    if (c.stopWhileWaiting) thread.Terminate();
    ASSERT_TRUE(WaitUntil([&] { return ranBeforeReturn.load() != -1; }));
    EXPECT_EQ(ranBeforeReturn.load(), 1);
    EXPECT_EQ(result.load(), c.stopWhileWaiting ? 0 : 1);
    thread.WaitFor();
  }
}

// A thread that frees itself: it reports its destruction and where its notice ran.
class SelfFreeing : public TThread {
 public:
  SelfFreeing(bool& destroyed, std::thread::id& noticeThread) : destroyed_(destroyed) {
    FreeOnTerminate = true;
    OnTerminate = [&noticeThread] { noticeThread = std::this_thread::get_id(); };
    Start();
  }
  ~SelfFreeing() override { destroyed_ = true; }

 protected:
  void Execute() override {}

 private:
  bool& destroyed_;
};

TEST_F(ThreadTest, FreeOnTerminateThreadDeletesItselfOnTheGuiThread) {
  bool destroyed = false;
  std::thread::id noticeThread;
  new SelfFreeing(destroyed, noticeThread);
  ASSERT_TRUE(WaitUntil([&] { return destroyed; }));
  EXPECT_EQ(noticeThread, std::this_thread::get_id());
  EXPECT_EQ(TThread::LiveCount(), 0);
}

// ---- The saver loop ---------------------------------------------------------------

struct LoopProbe {
  std::atomic<int> steps{0};
  std::atomic<int> finishes{0};
  std::atomic<bool> destroyed{false};
  std::atomic<bool> stepOnGuiThread{true};
};

class ProbeSaver final : public TSaverThread {
 public:
  ProbeSaver(TControl* surface, LoopProbe& probe) : TSaverThread(surface), probe_(probe) {
    Start();
  }
  ~ProbeSaver() override { probe_.destroyed = true; }

 protected:
  void Step() override {
    if (std::this_thread::get_id() != guiThread_) probe_.stepOnGuiThread = false;
    ++probe_.steps;
  }
  void Finish() override { ++probe_.finishes; }

 private:
  LoopProbe& probe_;
  std::thread::id guiThread_ = std::this_thread::get_id();
};

class SaverThreadTest : public ThreadTest {
 protected:
  void SetUp() override { Puzzle.StepDelay = 1; }
};

TEST_F(SaverThreadTest, WithoutASurfaceNoStepRunsAndTheThreadEndsByItself) {
  LoopProbe probe;
  new ProbeSaver(nullptr, probe);
  ASSERT_TRUE(WaitUntil([&] { return probe.destroyed.load(); }));
  EXPECT_EQ(probe.steps, 0);
  EXPECT_EQ(probe.finishes, 1);
}

TEST_F(SaverThreadTest, StepsRunOnTheGuiThreadUntilTheStopRequestThenFinishAndFree) {
  TForm surface;
  LoopProbe probe;
  auto* saver = new ProbeSaver(&surface, probe);
  ASSERT_TRUE(WaitUntil([&] { return probe.steps >= 3; }));
  saver->Terminate();  // the thread is not touched again: it frees itself
  ASSERT_TRUE(WaitUntil([&] { return probe.destroyed.load(); }));
  const int steps = probe.steps;
  QTest::qWait(20);
  EXPECT_EQ(probe.steps, steps);
  EXPECT_EQ(probe.finishes, 1);
  EXPECT_TRUE(probe.stepOnGuiThread);
}

TEST_F(SaverThreadTest, ExitDoesNotWaitOutALongStepDelay) {
  TForm surface;
  LoopProbe probe;
  Puzzle.StepDelay = 600000;
  new ProbeSaver(&surface, probe);
  ASSERT_TRUE(WaitUntil([&] { return probe.steps >= 1; }));
  TThread::TerminateAndWaitAll();  // the worker is asleep for ten minutes
  EXPECT_TRUE(probe.destroyed);
  EXPECT_EQ(probe.finishes, 1);
}

TEST_F(SaverThreadTest, ShowingTheWindowAgainStartsNoSecondThread) {
  TempConfigHome config;
  TfrmFullScreen form;
  form.FormCreate(TMonitor{{0, 0, 640, 480}, 24});
  form.Timer1->SetEnabled(false);
  Q(&form)->show();
  TSaverThread* first = form.SaverThread;
  ASSERT_NE(first, nullptr);
  Q(&form)->hide();
  Q(&form)->show();
  EXPECT_EQ(form.SaverThread, first);
  EXPECT_EQ(TThread::LiveCount(), 1);
}

}  // namespace
