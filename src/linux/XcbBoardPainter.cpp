#include "linux/XcbBoardPainter.h"

#include "forms/Grids.h"
#include "qt/QtDrawGrid.h"
#include "qt/QtForms.h"
#include "linux/XcbNative.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <vector>

#ifdef VARNOK_HAVE_XCB
#include <xcb/xcb.h>

namespace {

// The server's copy of one bitmap, kept while some bitmap still holds the image.
struct ServerCopy {
  std::weak_ptr<TBitmapPeer> image;
  const TBitmapPeer* key = nullptr;
  xcb_pixmap_t pixmap = 0;
  QSize size;
};

QRect ToQt(const TRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

}  // namespace

struct XcbBoardPainter::Native {
  xcb_connection_t* connection = nullptr;
  XcbWindowFormat format;
  QPointer<QtDrawGrid> widget;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  // The window's device pixels per logical pixel; the copies are made for it.
  qreal ratio = 1.0;
  std::vector<ServerCopy> copies;
  std::unique_ptr<WidgetEventWatcher> watcher;
  std::unique_ptr<WidgetEventWatcher> showWatcher;

  // The bitmap's copy on the server, uploaded now if it has none; copies of images that
  // no bitmap holds any longer are freed on the way.
  const ServerCopy* CopyOf(const TBitmap& bitmap) {
    const TBitmapPeer* key = bitmap.Peer();
    if (key == nullptr) return nullptr;
    for (const ServerCopy& copy : copies)
      if (copy.key == key && !copy.image.expired()) return &copy;
    std::erase_if(copies, [this](const ServerCopy& copy) {
      if (!copy.image.expired()) return false;
      xcb_free_pixmap(connection, copy.pixmap);
      return true;
    });
    // 0xffRRGGBB, 32 bits a pixel: the server's own layout (checked when attaching). At a
    // ratio above 1 the copy is the artwork for that scale, in device pixels.
    QImage image = QtPixmapOf(bitmap, ratio).toImage().convertToFormat(QImage::Format_RGB32);
    const QSize deviceSize(qRound(bitmap.Width() * ratio), qRound(bitmap.Height() * ratio));
    if (!image.isNull() && image.size() != deviceSize)  // no artwork for this scale
      image = image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (image.isNull() || image.width() > 32767 || image.height() > 32767) return nullptr;
    ServerCopy copy{bitmap.SharedPeer(), key, xcb_generate_id(connection), image.size()};
    xcb_create_pixmap(connection, format.depth, copy.pixmap, window,
                      static_cast<uint16_t>(image.width()), static_cast<uint16_t>(image.height()));
    PutImage(connection, copy.pixmap, gc, format, image, 0, 0);
    copies.push_back(std::move(copy));
    return &copies.back();
  }

  void FreeCopies() {
    for (const ServerCopy& copy : copies) xcb_free_pixmap(connection, copy.pixmap);
    copies.clear();
  }
};

// A cell's canvas on the X window: `origin` is the client origin in the grid's window,
// `clip` the visible part of the cell, both in logical pixels; what it draws lands on the
// window's device pixels.
class XcbBoardPainter::CellCanvas final : public TCanvas {
 public:
  CellCanvas(Native& native, QPoint origin, QRect clip)
      : native_(native), origin_(origin), clip_(DeviceRect(clip, native.ratio)) {}

  void FillRect(const TRect& rect) override {
    const QRect area = DeviceRect(ToQt(rect).translated(origin_), native_.ratio) & clip_;
    if (area.isEmpty()) return;
    if ((Brush.Color & 0xFFFFFF) == clBlack) {
      ClearArea(native_.connection, native_.window, area);  // the black background
      return;
    }
    const uint32_t pixel = (Brush.Color & 0xFF) << 16 | (Brush.Color & 0xFF00) |
                           (Brush.Color >> 16 & 0xFF);
    xcb_change_gc(native_.connection, native_.gc, XCB_GC_FOREGROUND, &pixel);
    const xcb_rectangle_t box{static_cast<int16_t>(area.x()), static_cast<int16_t>(area.y()),
                              static_cast<uint16_t>(area.width()),
                              static_cast<uint16_t>(area.height())};
    xcb_poly_fill_rectangle(native_.connection, native_.window, native_.gc, 1, &box);
  }
  void FrameRect(const TRect& r) override {
    FillRect({r.Left, r.Top, r.Width, 1});
    FillRect({r.Left, r.Bottom() - 1, r.Width, 1});
    FillRect({r.Left, r.Top, 1, r.Height});
    FillRect({r.Right() - 1, r.Top, 1, r.Height});
  }
  void Draw(int x, int y, const TBitmap& bitmap) override {
    const ServerCopy* copy = native_.CopyOf(bitmap);
    if (copy == nullptr) return;
    const QPoint at = DeviceRect(QRect(origin_ + QPoint(x, y), QSize()), native_.ratio).topLeft();
    const QRect drawn = QRect(at, copy->size) & clip_;
    if (drawn.isEmpty()) return;
    const QPoint from = drawn.topLeft() - at;
    xcb_copy_area(native_.connection, copy->pixmap, native_.window, native_.gc,
                  static_cast<int16_t>(from.x()), static_cast<int16_t>(from.y()),
                  static_cast<int16_t>(drawn.x()), static_cast<int16_t>(drawn.y()),
                  static_cast<uint16_t>(drawn.width()), static_cast<uint16_t>(drawn.height()));
  }

 private:
  Native& native_;
  QPoint origin_;
  QRect clip_;
};

bool XcbBoardPainter::Available() { return XcbConnection() != nullptr; }

std::unique_ptr<XcbBoardPainter> XcbBoardPainter::Attach(TDrawGrid& grid) {
  xcb_connection_t* connection = XcbConnection();
  auto* widget = static_cast<QtDrawGrid*>(QtWidgetOf(grid));
  if (connection == nullptr || widget == nullptr) return nullptr;
  // The grid gets an X window of its own; its siblings (texts, picture) stay without
  // one, as Qt would otherwise give them too, and keep Qt's painting.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  const auto window = static_cast<xcb_window_t>(widget->winId());
  const std::optional<XcbWindowFormat> format = ProbeTrueColorWindow(connection, window);
  if (!format) return nullptr;

  auto native = std::make_unique<Native>();
  native->connection = connection;
  native->format = *format;
  native->widget = widget;
  // No GraphicsExpose/NoExpose events: every copy comes from a pixmap that is whole,
  // and an event per copy would wake Qt's X reader thread on every step.
  native->gc = xcb_generate_id(connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(connection, native->gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

  std::unique_ptr<XcbBoardPainter> painter(new XcbBoardPainter(grid, std::move(native)));
  painter->BindWindow();
  XcbBoardPainter* self = painter.get();
  painter->native_->watcher = std::make_unique<WidgetEventWatcher>(
      widget, QEvent::WinIdChange, [self] { self->BindWindow(); });
  // The board is drawn as soon as the event loop runs after a show, right behind the map
  // request, not only when the expose has come back through Qt's X reader thread.
  painter->native_->showWatcher = std::make_unique<WidgetEventWatcher>(widget, QEvent::Show, [self] {
    QTimer::singleShot(0, self->native_->showWatcher.get(), [self] {
      if (self->native_->widget) self->DrawRegion(self->native_->widget->rect());
    });
  });
  widget->SetNativePainting([self](const QRegion& region) { self->DrawRegion(region); });
  // The bitmaps the cells show now go to the server before the window is shown: the
  // first picture needs only copies.
  self->DrawRegion(widget->rect());
  return painter;
}

XcbBoardPainter::XcbBoardPainter(TDrawGrid& grid, std::unique_ptr<Native> native)
    : grid_(grid), native_(std::move(native)) {}

XcbBoardPainter::~XcbBoardPainter() {
  native_->watcher.reset();
  native_->showWatcher.reset();
  if (native_->widget) native_->widget->SetNativePainting(nullptr);
  native_->FreeCopies();
  xcb_free_gc(native_->connection, native_->gc);
  xcb_flush(native_->connection);
}

bool XcbBoardPainter::Drawing() const { return native_->widget && native_->window != 0; }

void XcbBoardPainter::BindWindow() {
  if (!native_->widget) return;
  const auto window = static_cast<xcb_window_t>(native_->widget->winId());
  if (native_->window != 0 && window != native_->window) {
    // A new X window (the grid was reparented): the copies fit it only if its pixels are
    // alike; otherwise Qt paints the grid from now on.
    const std::optional<XcbWindowFormat> format = ProbeTrueColorWindow(native_->connection, window);
    if (!format || format->depth != native_->format.depth) {
      native_->window = 0;
      native_->FreeCopies();
      native_->widget->SetNativePainting(nullptr);
      return;
    }
  }
  native_->window = window;
  if (native_->widget->devicePixelRatioF() != native_->ratio) {
    native_->FreeCopies();  // made for another scale
    native_->ratio = native_->widget->devicePixelRatioF();
  }
  // The server itself paints black where no tile is: separators, border, exposed parts.
  const uint32_t black = native_->format.blackPixel;
  xcb_change_window_attributes(native_->connection, native_->window, XCB_CW_BACK_PIXEL, &black);
}

void XcbBoardPainter::DrawCell(int column, int row) {
  const QRect visible = ToQt(grid_.VisibleCellRect(column, row));
  if (visible.isEmpty() || !grid_.OnDrawCell) return;
  const TRect client = grid_.ClientRect();
  CellCanvas canvas(*native_, QPoint(client.Left, client.Top), visible);
  grid_.OnDrawCell(column, row, grid_.CellRect(column, row), canvas);
}

void XcbBoardPainter::DrawRegion(const QRegion& region) {
  if (!native_->widget || native_->window == 0 || region.isEmpty()) return;
  QRegion uncovered = region;
  for (int row = 0; row < grid_.RowCount(); ++row) {
    for (int column = 0; column < grid_.ColCount(); ++column) {
      const QRect visible = ToQt(grid_.VisibleCellRect(column, row));
      if (visible.isEmpty() || !region.intersects(visible)) continue;
      DrawCell(column, row);
      uncovered -= visible;
    }
  }
  for (const QRect& part : uncovered)
    ClearArea(native_->connection, native_->window, DeviceRect(part, native_->ratio));
  xcb_flush(native_->connection);
}

#else  // no xcb at build time: the grid always paints with Qt

struct XcbBoardPainter::Native {};
bool XcbBoardPainter::Available() { return false; }
std::unique_ptr<XcbBoardPainter> XcbBoardPainter::Attach(TDrawGrid&) { return nullptr; }
XcbBoardPainter::XcbBoardPainter(TDrawGrid& grid, std::unique_ptr<Native> native)
    : grid_(grid), native_(std::move(native)) {}
XcbBoardPainter::~XcbBoardPainter() = default;
bool XcbBoardPainter::Drawing() const { return false; }
void XcbBoardPainter::BindWindow() {}
void XcbBoardPainter::DrawCell(int, int) {}
void XcbBoardPainter::DrawRegion(const QRegion&) {}

#endif
