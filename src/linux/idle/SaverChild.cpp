/*
 * Runs the saver as a child process and collects its exit status, so that no zombie stays behind.
 * Start forks and watches a pidfd, whose readiness leads to Reap; Terminate instead ends the child
 * and waits for it in place. Both reset pid_, on which Running rests.
 */
#include "linux/idle/SaverChild.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

SaverChild::~SaverChild() { Terminate(); }

bool SaverChild::Start() {
  if (Running()) return true;
  // Built before fork: the child only calls execv and _exit.
  char* const arguments[] = {programName_.data(), const_cast<char*>("/s"), nullptr};
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("varnok-puzzle: cannot start the saver");
    return false;
  }
  if (pid == 0) {
    execv("/proc/self/exe", arguments);
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  pid_ = pid;
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd_ < 0) {  // a kernel before 5.3: wait for the child instead
    std::perror("varnok-puzzle: pidfd_open");
    Terminate();
    return false;
  }
  notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read);
  QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Reap(); });
  return true;
}

void SaverChild::Reap() {
  int status = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  // The child still runs, so the notifier and pidfd stay in use.
  if (done == 0) return;  // not yet
  if (done == pid_ && WIFSIGNALED(status) && WTERMSIG(status) != SIGTERM)
    std::fprintf(stderr, "varnok-puzzle: the saver ended by signal %d\n", WTERMSIG(status));
  delete notifier_;
  notifier_ = nullptr;
  close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
}

void SaverChild::Terminate() {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  // At most 200 waits of 10 ms. Once waitpid has collected the child, the check below gets -1
  // rather than 0, and no SIGKILL is sent.
  for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Still there after two seconds: it is ended.
  if (waitpid(pid_, nullptr, WNOHANG) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  delete notifier_;
  notifier_ = nullptr;
  // Negative when Start calls this after pidfd_open failed.
  if (pidfd_ >= 0) close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
}
