/*
 * Finds Qt's X connection and issues the raw X requests the drawing paths share: image upload and
 * clearing, plus the mapping of logical rectangles to device pixels. ProbeTrueColorWindow comes
 * first, since PutImage takes its depth and request size from the format it returns. The probe
 * waits for replies; uploads and clears are only queued, and nothing here flushes them.
 */
#include "linux/XcbNative.h"

#ifdef VARNOK_HAVE_XCB

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QSysInfo>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <memory>

xcb_connection_t* X11Connection() {
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_connection_t* XcbConnection() {
  if (qEnvironmentVariableIntValue("VARNOK_QT_PAINTING") == 1) return nullptr;
  return X11Connection();
}

namespace {
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;
}

std::optional<XcbWindowFormat> ProbeTrueColorWindow(xcb_connection_t* connection, xcb_window_t window) {
  // Client and server must both be little-endian, because PutImage sends QImage's rows as they lie
  // in memory, without swapping bytes.
  if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) return std::nullopt;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup == nullptr || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return std::nullopt;

  ReplyPtr<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
  ReplyPtr<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
      &std::free);
  if (!geometry || !attributes) return std::nullopt;
  const uint8_t depth = geometry->depth;
  if (depth != 24 && depth != 32) return std::nullopt;

  bool pixelsOf32Bits = false;
  // A depth of 24 does not settle the storage size: a server may pack such pixels into 24 bits,
  // which would not match QImage's four bytes.
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == depth) pixelsOf32Bits = formats.data->bits_per_pixel == 32;
  if (!pixelsOf32Bits) return std::nullopt;

  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
    const xcb_screen_t* screen = screens.data;
    // Only the window's own screen is searched, as the black pixel returned belongs to a screen.
    if (screen->root != geometry->root) continue;
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
      if (depths.data->depth != depth) continue;
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
        const xcb_visualtype_t* visual = visuals.data;
        if (visual->visual_id != attributes->visual) continue;
        if (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR || visual->red_mask != 0xff0000u ||
            visual->green_mask != 0xff00u || visual->blue_mask != 0xffu)
          return std::nullopt;
        XcbWindowFormat format;
        format.depth = depth;
        format.blackPixel = screen->black_pixel;
        // xcb counts the limit in units of four bytes: 65535 units are 262140 bytes.
        format.maxRequestBytes = xcb_get_maximum_request_length(connection) * 4u;
        return format;
      }
    }
  }
  return std::nullopt;
}

void PutImage(xcb_connection_t* connection, xcb_drawable_t target, xcb_gcontext_t gc,
              const XcbWindowFormat& format, const QImage& image, int x, int y) {
  const int stride = static_cast<int>(image.bytesPerLine());  // width * 4: already padded
  const int header = 64;
  // With 262140 bytes and a stride of 7680, (262140 - 64) / 7680 gives 34 rows, so 1080 rows go as
  // 31 requests of 34 and one of 26. The 4 MiB cap keeps the arithmetic within int, and the
  // minimum of one row keeps the loop advancing.
  const int rowsPerRequest =
      std::max(1, (static_cast<int>(std::min<uint32_t>(format.maxRequestBytes, 1u << 22)) - header) / stride);
  for (int top = 0; top < image.height(); top += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, image.height() - top);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, target, gc, static_cast<uint16_t>(image.width()),
                  static_cast<uint16_t>(rows), static_cast<int16_t>(x), static_cast<int16_t>(y + top), 0,
                  format.depth, static_cast<uint32_t>(stride * rows), image.constScanLine(top));
  }
}

QRect DeviceRect(const QRect& logical, qreal ratio) {
  if (ratio == 1.0) return logical;
  // At ratio 1.5, x = 1 with width 1 becomes left 2, width 1; its neighbour at x = 2 starts at 3,
  // so no gap opens.
  const int left = qRound(logical.x() * ratio);
  const int top = qRound(logical.y() * ratio);
  return QRect(left, top, qRound((logical.x() + logical.width()) * ratio) - left,
               qRound((logical.y() + logical.height()) * ratio) - top);
}

void ClearArea(xcb_connection_t* connection, xcb_window_t window, const QRect& area) {
  // X reads a zero width or height as "up to the window's edge", so an empty area would clear too
  // much.
  if (area.isEmpty()) return;
  xcb_clear_area(connection, 0, window, static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                 static_cast<uint16_t>(area.width()), static_cast<uint16_t>(area.height()));
}

WidgetEventWatcher::WidgetEventWatcher(QWidget* widget, QEvent::Type type, std::function<void()> seen)
    : widget_(widget), type_(type), seen_(std::move(seen)) {
  widget->installEventFilter(this);
}

WidgetEventWatcher::~WidgetEventWatcher() {
  // The QPointer is null if the widget was destroyed first.
  if (widget_) widget_->removeEventFilter(this);
}

bool WidgetEventWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget_ && event->type() == type_ && seen_) seen_();
  // False lets the event go on to the widget, whose own handler runs after this filter.
  return false;
}

#endif
