#include "linux/SignalWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWatchedSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPipe[2] = {-1, -1};
struct sigaction previousActions[3];

void WriteToPipe(int signalNumber) {
  const int savedErrno = errno;
  const unsigned char byte = static_cast<unsigned char>(signalNumber);
  // A full pipe already holds a request to end: losing this one changes nothing.
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

TSignalWatcher::TSignalWatcher(Handler onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &TSignalWatcher::ReadPipe);

  struct sigaction action {};
  action.sa_handler = WriteToPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kWatchedSignals[i], &action, &previousActions[i]);
}

TSignalWatcher::~TSignalWatcher() {
  if (notifier_ == nullptr) return;
  for (int i = 0; i < 3; ++i) sigaction(kWatchedSignals[i], &previousActions[i], nullptr);
  delete notifier_;
  close(signalPipe[0]);
  close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void TSignalWatcher::ReadPipe() {
  // Several signals in a row ask for the same thing: one call for all that came.
  unsigned char byte = 0;
  int last = 0;
  while (read(signalPipe[0], &byte, 1) == 1) last = byte;
  if (last != 0 && onSignal_) onSignal_(last);
}
