#pragma once
// The starter's rules: when the idle source says the user is away and nothing asks the
// desktop to stay awake, the saver starts, unless one already runs. While something
// does ask (GNOME's inhibitors), the question is asked again after each further delay
// for as long as the user stays away. After the saver ends the starter waits for the
// next time the user is away: a saver that crashed is not started again at once.

#include <QTimer>

#include <chrono>
#include <functional>

#include "linux/idle/IdleSource.h"
#include "linux/idle/SaverChild.h"

class IdleStarter {
 public:
  // `inhibited` says whether the desktop is asked not to idle now; `lost` is called
  // when the session ends.
  IdleStarter(IdleSource& source, SaverChild& saver, std::chrono::milliseconds delay,
              std::function<bool()> inhibited, std::function<void()> lost);

 private:
  void UserAway();
  void UserBack();
  void StartSaver();

  SaverChild& saver_;
  std::function<bool()> inhibited_;
  bool away_ = false;
  QTimer askAgain_;
};
