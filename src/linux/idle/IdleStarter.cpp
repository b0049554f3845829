/*
 * Turns idle and active events into saver starts: UserAway and the retry timer both end in
 * StartSaver, which checks every condition afresh.
 */
#include "linux/idle/IdleStarter.h"

IdleStarter::IdleStarter(IdleSource& source, SaverChild& saver, std::chrono::milliseconds delay,
                         std::function<bool()> inhibited, std::function<void()> lost)
    : saver_(saver), inhibited_(std::move(inhibited)) {
  // Single-shot, so each refusal in StartSaver arms just one further wait.
  askAgain_.setSingleShot(true);
  askAgain_.setInterval(delay);
  QObject::connect(&askAgain_, &QTimer::timeout, [this] { StartSaver(); });
  source.Watch(delay, {[this] { UserAway(); }, [this] { UserBack(); }, std::move(lost)});
}

void IdleStarter::UserAway() {
  away_ = true;
  StartSaver();
}

void IdleStarter::UserBack() {
  away_ = false;
  askAgain_.stop();
}

void IdleStarter::StartSaver() {
  if (!away_ || saver_.Running()) return;
  if (inhibited_()) {
    askAgain_.start();
    return;
  }
  saver_.Start();
}
