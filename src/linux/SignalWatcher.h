#pragma once
// Turns the signals that ask a program to end (SIGTERM from a screen-saver daemon or a
// session manager, SIGINT, SIGHUP at logout) into a call on the GUI thread. The handler
// only writes the signal's number into a pipe; a socket notifier reads it in the event
// loop, so no Qt code ever runs inside the handler. One watcher at a time.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TSignalWatcher : public QObject {
 public:
  using Handler = std::function<void(int signalNumber)>;

  explicit TSignalWatcher(Handler onSignal, QObject* parent = nullptr);
  // Puts the signals' previous handlers back.
  ~TSignalWatcher() override;

 private:
  void ReadPipe();

  Handler onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};
