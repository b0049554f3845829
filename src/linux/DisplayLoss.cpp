#include "linux/DisplayLoss.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace {

std::function<void()> Keep;
QtMessageHandler PreviousHandler = nullptr;
std::atomic_flag Ending = ATOMIC_FLAG_INIT;

// Longer than a store write may wait for the store's lock.
constexpr auto kGuiThreadPatience = std::chrono::seconds(10);

// The xcb plugin: "The X11 connection broke (error N). Did the X11 server die?" and
// "The X11 connection broke: ... (code N)"; the Wayland plugin: "The Wayland connection
// broke. Did the Wayland compositor die?" and "The Wayland connection experienced a fatal
// error: ...".
constexpr const char* kLostPrefixes[] = {"The X11 connection broke", "The Wayland connection broke",
                                         "The Wayland connection experienced a fatal error"};

[[noreturn]] void End(const QByteArray& why) {
  std::fprintf(stderr, "varnok-puzzle: the display is gone: %s\n", why.constData());
  std::fflush(nullptr);
  std::_Exit(1);
}

[[noreturn]] void WaitForTheEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// On the GUI thread, which owns everything to keep: keeps it once, then ends the process.
[[noreturn]] void KeepAndEnd(const QByteArray& why) {
  if (Ending.test_and_set()) WaitForTheEnd();  // already being kept
  if (std::function<void()> keep = std::exchange(Keep, nullptr)) keep();
  End(why);
}

bool OnGuiThread() {
  const QCoreApplication* application = QCoreApplication::instance();
  return application != nullptr && QThread::currentThread() == application->thread();
}

void HandleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const QByteArray text = message.toLocal8Bit();
  if (type != QtDebugMsg && type != QtInfoMsg && SaysDisplayConnectionLost(text.constData())) {
    // Qt ends the process as soon as this returns (a fatal message would abort it), so
    // this never returns.
    if (OnGuiThread()) KeepAndEnd(text);
    // Wayland's reader thread hears it first; the GUI thread hears it next, and is also
    // asked here in case it waits idle in its loop. Keeping happens there, never beside
    // it on this thread.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [text] { KeepAndEnd(text); },
                              Qt::QueuedConnection);
    std::this_thread::sleep_for(kGuiThreadPatience);
    if (Ending.test_and_set()) WaitForTheEnd();
    End(text);  // the GUI thread is stuck: nothing can be kept
  }
  if (PreviousHandler != nullptr) PreviousHandler(type, context, message);
}

}  // namespace

bool SaysDisplayConnectionLost(const char* message) {
  for (const char* prefix : kLostPrefixes)
    if (std::strncmp(message, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

TDisplayLossWatch::TDisplayLossWatch(std::function<void()> keep) {
  Keep = std::move(keep);
  PreviousHandler = qInstallMessageHandler(HandleMessage);
}

TDisplayLossWatch::~TDisplayLossWatch() {
  qInstallMessageHandler(PreviousHandler);
  PreviousHandler = nullptr;
  Keep = nullptr;
}
