#pragma once
// Qt's X connection, and small shared pieces of the X drawing paths (XcbBoardPainter,
// XcbBlackWindow): what a window's pixels look like, image upload, and a watcher that
// tells when a widget gets a new X window. Include only with xcb.

#ifdef VARNOK_HAVE_XCB

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>

#include <xcb/xcb.h>

class QImage;
class QWidget;

// Qt's own X connection, or null when not on the xcb platform: the one way to it.
xcb_connection_t* X11Connection();

// The connection the X drawing paths draw on: X11Connection(), or null when
// VARNOK_QT_PAINTING=1 asks for Qt's painting instead.
xcb_connection_t* XcbConnection();

struct XcbWindowFormat {
  uint8_t depth = 0;
  uint32_t blackPixel = 0;
  uint32_t maxRequestBytes = 0;
};

// The window's format when it is a true-colour window of depth 24 or 32 whose pixels are
// 32 bits, 0x00RRGGBB in the host's byte order: the layout of QImage::Format_RGB32.
// Two round trips; meant for set-up only.
std::optional<XcbWindowFormat> ProbeTrueColorWindow(xcb_connection_t* connection, xcb_window_t window);

// Uploads an image of Format_RGB32 to a drawable at (x, y), in as many requests as the
// server's request size needs.
void PutImage(xcb_connection_t* connection, xcb_drawable_t target, xcb_gcontext_t gc,
              const XcbWindowFormat& format, const QImage& image, int x, int y);

// A rectangle of a widget's logical pixels in the device pixels of its X window at the
// given pixel ratio: each edge rounded on its own, so neighbouring rectangles still meet.
QRect DeviceRect(const QRect& logical, qreal ratio);

// Fills a part of a window with its background, without Expose events.
void ClearArea(xcb_connection_t* connection, xcb_window_t window, const QRect& area);

// Calls `seen` after the widget got an event of the given type (e.g. QEvent::WinIdChange:
// its native window was replaced). Also the context of calls that must not outlive it.
class WidgetEventWatcher final : public QObject {
 public:
  WidgetEventWatcher(QWidget* widget, QEvent::Type type, std::function<void()> seen);
  ~WidgetEventWatcher() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> widget_;
  QEvent::Type type_;
  std::function<void()> seen_;
};

#endif
