#include "linux/idle/X11IdleSource.h"

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// The extension has no event for "the user has been away for N seconds" of our own
// choosing (only the server's own blanking delay, which is the user's setting), so the
// idle time is read when the delay could next have passed, and every second once it has.
class X11IdleSource : public IdleSource {
 public:
  X11IdleSource(xcb_connection_t* connection, xcb_window_t root)
      : connection_(connection), root_(root) {}
  ~X11IdleSource() override {
    delete notifier_;
    xcb_disconnect(connection_);
  }

  const char* Name() const override { return "the X server (screen-saver extension)"; }

  void Watch(std::chrono::milliseconds delay, Listener listener) override {
    delay_ = delay;
    listener_ = std::move(listener);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
    // The server closing the connection (the session ended) wakes the socket.
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
      if (xcb_connection_has_error(connection_)) Lose();
    });
    Check();
  }

 private:
  void Check() {
    xcb_screensaver_query_info_reply_t* info = xcb_screensaver_query_info_reply(
        connection_, xcb_screensaver_query_info(connection_, root_), nullptr);
    if (info == nullptr) {
      Lose();
      return;
    }
    const std::chrono::milliseconds idle(info->ms_since_user_input);
    std::free(info);
    if (reportedIdle_ && idle < lastIdle_) {
      reportedIdle_ = false;
      listener_.Active();
    }
    lastIdle_ = idle;
    if (!reportedIdle_ && idle >= delay_) {
      reportedIdle_ = true;
      listener_.Idle();
    }
    using std::chrono::milliseconds;
    const milliseconds next = reportedIdle_ ? milliseconds(1000) : std::max(delay_ - idle, milliseconds(100));
    timer_.start(next);
  }

  void Lose() {
    timer_.stop();
    notifier_->setEnabled(false);
    listener_.Lost();
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::chrono::milliseconds delay_{0};
  std::chrono::milliseconds lastIdle_{0};
  bool reportedIdle_ = false;
  Listener listener_;
  QTimer timer_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace

std::unique_ptr<IdleSource> OpenX11IdleSource() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return nullptr;
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display, &screenNumber);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (extension == nullptr || !extension->present || screens.rem == 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::make_unique<X11IdleSource>(connection, screens.data->root);
}
