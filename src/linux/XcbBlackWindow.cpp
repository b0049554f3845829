/*
 * Switches a top-level window between Qt's painting and a black X background by setting three
 * widget attributes together. Attach() probes the window's pixel format and sets the background;
 * Update() later judges the direct children and hands the result to SetActive(). The mode is
 * stored nowhere else: WA_PaintOnScreen on the window is the state that Active() reads. Without
 * xcb at build time, Attach() returns null.
 */
#include "linux/XcbBlackWindow.h"

#include "linux/XcbNative.h"

#ifdef VARNOK_HAVE_XCB

struct XcbBlackWindow::Native {
  xcb_connection_t* connection = nullptr;
  uint32_t blackPixel = 0;
  std::unique_ptr<WidgetEventWatcher> watcher;
};

std::unique_ptr<XcbBlackWindow> XcbBlackWindow::Attach(QWidget* window) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr || window == nullptr || !window->isWindow()) return nullptr;
  const std::optional<XcbWindowFormat> format =
      ProbeTrueColorWindow(connection, static_cast<xcb_window_t>(window->winId()));
  if (!format) return nullptr;
  auto native = std::make_unique<Native>();
  native->connection = connection;
  native->blackPixel = format->blackPixel;
  std::unique_ptr<XcbBlackWindow> black(new XcbBlackWindow(window, std::move(native)));
  XcbBlackWindow* self = black.get();
  // A recreated X window has a new id and lacks the black background, so it is set again.
  black->native_->watcher = std::make_unique<WidgetEventWatcher>(window, QEvent::WinIdChange, [self] { self->BindWindow(); });
  black->BindWindow();
  return black;
}

XcbBlackWindow::XcbBlackWindow(QWidget* window, std::unique_ptr<Native> native)
    : window_(window), native_(std::move(native)) {}

XcbBlackWindow::~XcbBlackWindow() {
  // The watcher's callback holds a raw pointer to this object, so it goes before Qt gets the
  // painting back.
  native_->watcher.reset();
  SetActive(false);
}

void XcbBlackWindow::BindWindow() {
  if (!window_) return;
  const uint32_t black = native_->blackPixel;
  // This alone repaints nothing; the colour shows at the next clear or expose.
  xcb_change_window_attributes(native_->connection, static_cast<xcb_window_t>(window_->winId()),
                               XCB_CW_BACK_PIXEL, &black);
}

bool XcbBlackWindow::Active() const { return window_ && window_->testAttribute(Qt::WA_PaintOnScreen); }

void XcbBlackWindow::Update() {
  if (!window_) return;
  const QRect inside = window_->rect();
  bool onlyBlack = true;
  for (const QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() || child->isHidden() || child->testAttribute(Qt::WA_PaintOnScreen)) continue;
    // In a window 800 wide, inside spans x 0 to 799, so a child placed at x = 800 leaves it black.
    if (child->geometry().intersects(inside)) onlyBlack = false;
  }
  SetActive(onlyBlack);
}

void XcbBlackWindow::SetActive(bool active) {
  // Repeated calls with an unchanged mode stop here, without another clear or repaint.
  if (!window_ || Active() == active) return;
  window_->setAttribute(Qt::WA_PaintOnScreen, active);
  window_->setAttribute(Qt::WA_NoSystemBackground, active);
  window_->setAttribute(Qt::WA_OpaquePaintEvent, active);
  if (active) {
    // What Qt painted last (texts, frames) gives way to the background at once; the
    // server clears the window itself and leaves its child windows alone.
    ClearArea(native_->connection, static_cast<xcb_window_t>(window_->winId()),
              DeviceRect(window_->rect(), window_->devicePixelRatioF()));
    xcb_flush(native_->connection);
  } else {
    window_->update();
  }
}

#else

// The unique_ptr member needs a complete type where it is destroyed, even an empty one.
struct XcbBlackWindow::Native {};
std::unique_ptr<XcbBlackWindow> XcbBlackWindow::Attach(QWidget*) { return nullptr; }
XcbBlackWindow::XcbBlackWindow(QWidget* window, std::unique_ptr<Native> native)
    : window_(window), native_(std::move(native)) {}
XcbBlackWindow::~XcbBlackWindow() = default;
void XcbBlackWindow::BindWindow() {}
bool XcbBlackWindow::Active() const { return false; }
void XcbBlackWindow::Update() {}
void XcbBlackWindow::SetActive(bool) {}

#endif
