#include "linux/XcbBoardPainter.h"

#include "forms/qt/QtDrawGrid.h"
#include "linux/XcbNative.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#ifdef VARNOK_HAVE_XCB
#include <xcb/xcb.h>

struct XcbBoardPainter::Native {
  xcb_connection_t* connection = nullptr;
  XcbWindowFormat format;
  QPointer<QtDrawGrid> grid;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  xcb_pixmap_t tiles = 0;
  std::unique_ptr<WidgetEventWatcher> watcher;
  std::unique_ptr<WidgetEventWatcher> showWatcher;
};

bool XcbBoardPainter::Available() { return XcbConnection() != nullptr; }

std::unique_ptr<XcbBoardPainter> XcbBoardPainter::Attach(QtDrawGrid* grid, PieceAt pieceAt) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr || grid == nullptr || grid->devicePixelRatioF() != 1.0) return nullptr;
  // The grid gets an X window of its own; its siblings (texts, picture) stay without
  // one, as Qt would otherwise give them too, and keep Qt's painting.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  const auto window = static_cast<xcb_window_t>(grid->winId());
  const std::optional<XcbWindowFormat> format = ProbeTrueColorWindow(connection, window);
  if (!format) return nullptr;

  auto native = std::make_unique<Native>();
  native->connection = connection;
  native->format = *format;
  native->grid = grid;
  // No GraphicsExpose/NoExpose events: every copy comes from a pixmap that is whole,
  // and an event per copy would wake Qt's X reader thread on every step.
  native->gc = xcb_generate_id(connection);
  const uint32_t noExposures = 0;
  xcb_create_gc(connection, native->gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);

  std::unique_ptr<XcbBoardPainter> painter(new XcbBoardPainter(grid, std::move(pieceAt), std::move(native)));
  painter->BindWindow();
  XcbBoardPainter* self = painter.get();
  painter->native_->watcher =
      std::make_unique<WidgetEventWatcher>(grid, QEvent::WinIdChange, [self] { self->BindWindow(); });
  // The board is drawn as soon as the event loop runs after a show, right behind the map
  // request, not only when the expose has come back through Qt's X reader thread.
  painter->native_->showWatcher = std::make_unique<WidgetEventWatcher>(grid, QEvent::Show, [self] {
    QTimer::singleShot(0, self->native_->showWatcher.get(), [self] {
      if (self->native_->grid) self->DrawRegion(self->native_->grid->rect());
    });
  });
  grid->SetNativePainting([self](const QRegion& region) { self->DrawRegion(region); });
  return painter;
}

XcbBoardPainter::XcbBoardPainter(QtDrawGrid* grid, PieceAt pieceAt, std::unique_ptr<Native> native)
    : grid_(grid), pieceAt_(std::move(pieceAt)), native_(std::move(native)) {}

XcbBoardPainter::~XcbBoardPainter() {
  native_->watcher.reset();
  native_->showWatcher.reset();
  if (native_->grid) native_->grid->SetNativePainting(nullptr);
  FreeTiles();
  xcb_free_gc(native_->connection, native_->gc);
  xcb_flush(native_->connection);
}

void XcbBoardPainter::BindWindow() {
  if (!native_->grid) return;
  const auto window = static_cast<xcb_window_t>(native_->grid->winId());
  if (native_->window != 0 && window != native_->window) {
    // A new X window (the grid was reparented): the tiles fit it only if its pixels are
    // alike; otherwise Qt paints the grid from now on.
    const std::optional<XcbWindowFormat> format = ProbeTrueColorWindow(native_->connection, window);
    if (!format || format->depth != native_->format.depth) {
      native_->window = 0;
      native_->grid->SetNativePainting(nullptr);
      return;
    }
  }
  native_->window = window;
  // The server itself paints black where no tile is: separators, border, exposed parts.
  const uint32_t black = native_->format.blackPixel;
  xcb_change_window_attributes(native_->connection, native_->window, XCB_CW_BACK_PIXEL, &black);
}

void XcbBoardPainter::FreeTiles() {
  if (native_->tiles != 0) xcb_free_pixmap(native_->connection, native_->tiles);
  native_->tiles = 0;
  tileSources_.clear();
}

void XcbBoardPainter::SetTiles(const std::vector<QPixmap>& tiles) {
  FreeTiles();
  if (native_->window == 0) return;
  // One pixmap holds the tiles side by side: one server resource a picture.
  int width = 0;
  int height = 0;
  for (const QPixmap& tile : tiles) {
    width += tile.width();
    height = std::max(height, tile.height());
  }
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return;

  xcb_connection_t* connection = native_->connection;
  native_->tiles = xcb_generate_id(connection);
  xcb_create_pixmap(connection, native_->format.depth, native_->tiles, native_->window,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  int x = 0;
  for (const QPixmap& tile : tiles) {
    // 0xffRRGGBB, 32 bits a pixel: the server's own layout (checked when attaching).
    const QImage image = tile.toImage().convertToFormat(QImage::Format_RGB32);
    PutImage(connection, native_->tiles, native_->gc, native_->format, image, x, 0);
    tileSources_.emplace_back(x, 0, image.width(), image.height());
    x += image.width();
  }
}

void XcbBoardPainter::DrawCell(int column, int row) {
  if (!native_->grid) return;
  if (native_->window == 0) {  // given back to Qt's painting
    grid_->InvalidateCell(column, row);
    return;
  }
  const QRect visible = grid_->VisibleCellRect(column, row);
  if (visible.isEmpty()) return;
  const QPoint cellOrigin = grid_->CellRect(column, row).topLeft() + grid_->ClientRect().topLeft();
  const int piece = pieceAt_ ? pieceAt_(column, row) : 0;
  QRegion black(visible);
  if (native_->tiles != 0 && piece >= 1 && piece <= static_cast<int>(tileSources_.size())) {
    const QRect& source = tileSources_[static_cast<size_t>(piece - 1)];
    const QRect drawn = visible & QRect(cellOrigin, source.size());
    if (!drawn.isEmpty()) {
      const QPoint from = source.topLeft() + (drawn.topLeft() - cellOrigin);
      xcb_copy_area(native_->connection, native_->tiles, native_->window, native_->gc,
                    static_cast<int16_t>(from.x()), static_cast<int16_t>(from.y()),
                    static_cast<int16_t>(drawn.x()), static_cast<int16_t>(drawn.y()),
                    static_cast<uint16_t>(drawn.width()), static_cast<uint16_t>(drawn.height()));
      black -= drawn;
    }
  }
  for (const QRect& part : black) ClearArea(native_->connection, native_->window, part);
}

void XcbBoardPainter::Flush() { xcb_flush(native_->connection); }

void XcbBoardPainter::DrawRegion(const QRegion& region) {
  if (!native_->grid || native_->window == 0 || region.isEmpty()) return;
  QRegion uncovered = region;
  for (int row = 0; row < grid_->RowCount(); ++row) {
    for (int column = 0; column < grid_->ColCount(); ++column) {
      const QRect visible = grid_->VisibleCellRect(column, row);
      if (visible.isEmpty() || !region.intersects(visible)) continue;
      DrawCell(column, row);
      uncovered -= visible;
    }
  }
  for (const QRect& part : uncovered) ClearArea(native_->connection, native_->window, part);
  Flush();
}

#else  // no xcb at build time: the grid always paints with Qt

struct XcbBoardPainter::Native {};
bool XcbBoardPainter::Available() { return false; }
std::unique_ptr<XcbBoardPainter> XcbBoardPainter::Attach(QtDrawGrid*, PieceAt) { return nullptr; }
XcbBoardPainter::XcbBoardPainter(QtDrawGrid* grid, PieceAt pieceAt, std::unique_ptr<Native> native)
    : grid_(grid), pieceAt_(std::move(pieceAt)), native_(std::move(native)) {}
XcbBoardPainter::~XcbBoardPainter() = default;
void XcbBoardPainter::BindWindow() {}
void XcbBoardPainter::FreeTiles() {}
void XcbBoardPainter::SetTiles(const std::vector<QPixmap>&) {}
void XcbBoardPainter::DrawCell(int, int) {}
void XcbBoardPainter::Flush() {}
void XcbBoardPainter::DrawRegion(const QRegion&) {}

#endif
