#include "linux/HostedMode.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SaverBoard.h"
#include "qt/QtForms.h"
#include "linux/SignalWatcher.h"
#include "linux/XBoardDrawing.h"
#include "linux/XcbNative.h"
#include "savHosted.h"
#include "cmdline/savInit.h"
#include "savRun.h"
#include "settings/Settings.h"

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The root window of the screen that DISPLAY names.
xcb_window_t DefaultRootWindow(xcb_connection_t* connection) {
  int screenNumber = 0;
  char* host = nullptr;
  int display = 0;
  if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0) screenNumber = 0;
  std::free(host);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screenNumber && screens.rem > 1; ++i) xcb_screen_next(&screens);
  return screens.data->root;
}

// Adds structure events (size changes, destruction) of the window to those this program
// already takes from it.
void WatchWindowStructure(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  const std::uint32_t mask =
      (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

// The host is still there and is a window one can draw in: not gone, not a pixmap, not
// an input-only window. Asked after the structure watch is in place, the answer also says
// that a destruction from now on will be reported.
bool IsDrawableWindow(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  return attributes && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
}

// The host's size in our logical pixels from its size in device pixels, at `ratio` device
// pixels a logical one: our window exactly covers it, and the board stays inside it.
THostSize HostSizeFor(int width, int height, qreal ratio) {
  if (!(ratio > 0)) ratio = 1;
  // The 1/1000 forgives the ratio's own rounding (1.5 * 316 may come out as 473.99...).
  auto down = [ratio](int device) { return std::max(1, int(std::floor(device / ratio + 1e-3))); };
  auto up = [ratio](int device) { return std::max(1, int(std::ceil(device / ratio - 1e-3))); };
  return {{up(width), up(height)}, {down(width), down(height)}};
}

int SayNoHostWindow(xcb_window_t host) {
  std::fprintf(stderr, "varnok-puzzle: no window 0x%x on this display\n", host);
  return 2;
}


// The host's size changes and its end, from the X events of the host window.
class HostWatcher final : public QAbstractNativeEventFilter {
 public:
  HostWatcher(THostedWindow& hosted, xcb_window_t host) : hosted_(hosted), host_(host) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & ~0x80) {
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window == host_) hosted_.HostResized(configure->width, configure->height);
        break;
      }
      case XCB_DESTROY_NOTIFY: {
        const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (destroy->window == host_) QCoreApplication::exit(0);
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  THostedWindow& hosted_;
  xcb_window_t host_;
};

}  // namespace

int RunHosted(QApplication& application) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) {
    std::fprintf(stderr, "varnok-puzzle: drawing in another window needs an X server\n");
    return 2;
  }
  const xcb_window_t host = Hosted.Window != 0 ? Hosted.Window : DefaultRootWindow(connection);
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, host), nullptr));
  if (!geometry || !IsDrawableWindow(connection, host)) return SayNoHostWindow(host);

  // The saver's settings as the saver reads them; the command line's options win.
  StartSaverPuzzle(Puzzle);
  if (Hosted.Speed) Puzzle.StepDelay = StepDelayForSpeed(*Hosted.Speed);
  if (Hosted.BoardSize) Puzzle.BoardSize = *Hosted.BoardSize;

  int exitCode = 0;
  {
    THostedWindow hosted(host, geometry->width, geometry->height);
    TfrmHosted& form = hosted.Form();
    WatchWindowStructure(connection, host);
    HostWatcher watcher(hosted, host);
    application.installNativeEventFilter(&watcher);
    // A host destroyed since the first look sends no destruction event any more: our
    // window would stay as a window of its own. Never shown then.
    if (!IsDrawableWindow(connection, host)) {
      application.removeNativeEventFilter(&watcher);
      return SayNoHostWindow(host);
    }
    TSignalWatcher signalWatcher([](int) { QCoreApplication::exit(0); });

    hosted.Window().show();
    form.StartSaverThread();
    exitCode = application.exec();
    application.removeNativeEventFilter(&watcher);
    form.StopSaverThread();
    TThread::TerminateAndWaitAll();
  }
  return exitCode;
}

THostedWindow::THostedWindow(xcb_window_t host, int width, int height, RandomSource* random)
    : hostWindow_(QWindow::fromWinId(host)) {
  // The host's geometry is in device pixels, the form's in logical ones: at a desktop
  // scale above 1 (Xft.dpi) the host holds fewer logical pixels than device ones.
  form_ = std::make_unique<TfrmHosted>(HostSizeFor(width, height, hostWindow_->devicePixelRatio()));
  if (random != nullptr) form_->SetRandomSource(random);
  form_->NewPuzzle();
  // Our window becomes a child of the host's before it is ever shown. It takes no input.
  window_ = QtWidgetOf(*form_);
  window_->setWindowFlags(window_->windowFlags() | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus);
  window_->setFocusPolicy(Qt::NoFocus);
  window_->winId();
  window_->windowHandle()->setParent(hostWindow_.get());
  // Now the ratio of our own window, should it differ from the host's guess.
  HostResized(width, height);
  window_->setGeometry(0, 0, form_->Width(), form_->Height());
  drawing_ = std::make_unique<XBoardDrawing>(*form_, *form_->DrawGrid1);
}

THostedWindow::~THostedWindow() {
  drawing_.reset();
  form_.reset();
}

void THostedWindow::HostResized(int width, int height) {
  form_->HostResized(HostSizeFor(width, height, window_->devicePixelRatioF()));
}
