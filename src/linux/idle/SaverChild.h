#pragma once
// The saver run by the idle starter: this same program (/proc/self/exe, so an update of
// the installed file while the starter runs changes nothing) with /s, as a child process.
// Its end is learned from a pidfd on the event loop; however it ends (a key, a crash),
// the starter goes on.

#include <sys/types.h>

#include <functional>
#include <string>

class QSocketNotifier;

class SaverChild {
 public:
  // `programName` becomes the child's argv[0], as the user started the starter.
  explicit SaverChild(std::string programName) : programName_(std::move(programName)) {}
  ~SaverChild();
  SaverChild(const SaverChild&) = delete;
  SaverChild& operator=(const SaverChild&) = delete;

  bool Running() const { return pid_ > 0; }
  // Starts the saver unless one runs; false when it could not be started.
  bool Start();
  // Asks a running saver to end (SIGTERM) and waits up to two seconds for it.
  void Terminate();

 private:
  void Reap();

  std::string programName_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};
