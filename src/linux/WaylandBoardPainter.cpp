#include "linux/WaylandBoardPainter.h"

#include <QPainter>

#include <algorithm>

#include <wayland-client.h>

#include "forms/Grids.h"
#include "qt/QtDrawGrid.h"
#include "qt/QtForms.h"
#include "linux/WaylandClient.h"
#include "linux/WaylandShmBuffers.h"
#include "linux/XcbNative.h"

WaylandBoardPainter::WaylandBoardPainter(WaylandClient& client, TDrawGrid& grid)
    : client_(client), grid_(grid), widget_(static_cast<QtDrawGrid*>(QtWidgetOf(grid))) {}

WaylandBoardPainter::~WaylandBoardPainter() { Hide(); }

void WaylandBoardPainter::Show(wl_surface* parent, int scale, std::function<void()> moved) {
  Hide();
  if (!widget_ || parent == nullptr || scale < 1) return;
  scale_ = scale;
  moved_ = std::move(moved);
  surface_ = wl_compositor_create_surface(client_.Compositor());
  subsurface_ = wl_subcompositor_get_subsurface(client_.Subcompositor(), surface_, parent);
  wl_subsurface_set_desync(subsurface_);
  // The board takes no input: clicks on it go to the window beneath, as on Qt's path.
  wl_region* nothing = wl_compositor_create_region(client_.Compositor());
  wl_surface_set_input_region(surface_, nothing);
  wl_region_destroy(nothing);
  wl_surface_set_buffer_scale(surface_, scale_);
  Place();
  moveWatcher_ = std::make_unique<WidgetEventWatcher>(widget_, QEvent::Move, [this] {
    Place();
    if (moved_) moved_();
  });
  resizeWatcher_ = std::make_unique<WidgetEventWatcher>(widget_, QEvent::Resize, [this] {
    buffers_.reset();
    DrawRegion(widget_->rect());
  });
  // Qt delivers no paint events to a child widget that paints on screen without a
  // native window of its own, only the update requests that would bring them: each
  // asks for the whole grid (Invalidate). A step's cells come through RepaintNow.
  updateWatcher_ = std::make_unique<WidgetEventWatcher>(widget_, QEvent::UpdateRequest, [this] {
    if (widget_) DrawRegion(widget_->rect());
  });
  widget_->SetNativePainting([this](const QRegion& region) { DrawRegion(region); });
  DrawRegion(widget_->rect());
}

void WaylandBoardPainter::Hide() {
  moveWatcher_.reset();
  resizeWatcher_.reset();
  updateWatcher_.reset();
  if (subsurface_ != nullptr) {
    // Destroying the sub-surface takes it off the screen at once.
    wl_subsurface_destroy(subsurface_);
    wl_surface_destroy(surface_);
    subsurface_ = nullptr;
    surface_ = nullptr;
    client_.Flush();
  }
  buffers_.reset();
  missed_ = QRegion();
  if (widget_ && widget_->NativePainting()) widget_->SetNativePainting(nullptr);
}

void WaylandBoardPainter::Place() {
  if (subsurface_ == nullptr || !widget_) return;
  const QPoint at = widget_->mapTo(widget_->window(), QPoint(0, 0));
  wl_subsurface_set_position(subsurface_, at.x(), at.y());
}

void WaylandBoardPainter::DrawRegion(const QRegion& dirty) {
  if (subsurface_ == nullptr || !widget_ || dirty.isEmpty()) return;
  const QRect whole = widget_->rect();
  if (whole.isEmpty()) return;
  const bool fresh = !buffers_;
  if (fresh) buffers_ = std::make_unique<WaylandShmBuffers>(client_, whole.size() * scale_);
  WaylandShmBuffers::Buffer* buffer = buffers_->Next();
  if (buffer == nullptr) {
    missed_ += dirty;  // drawn with the next step that gets a buffer
    return;
  }
  QImage& image = WaylandShmBuffers::ImageOf(buffer);
  image.setDevicePixelRatio(scale_);

  // As Qt's paint of the grid does: every cell that meets the region whole, then black
  // where no cell lies.
  const QRegion region = fresh ? QRegion(whole) : ((dirty | missed_) & whole);
  missed_ = QRegion();
  QRegion drawn = region;
  {
    QPainter painter(&image);
    const QRect client = QtRect(grid_.ClientRect());
    const QRegion area = (region & client).translated(-client.topLeft());
    QRegion uncovered = region;
    if (grid_.OnDrawCell && !area.isEmpty()) {
      painter.translate(client.topLeft());
      painter.setClipRect(QRect(QPoint(0, 0), client.size()));
      QtCanvas canvas(painter);
      for (int row = 0; row < grid_.RowCount(); ++row) {
        for (int column = 0; column < grid_.ColCount(); ++column) {
          const TRect cell = grid_.CellRect(column, row);
          if (!area.intersects(QtRect(cell))) continue;
          grid_.OnDrawCell(column, row, cell, canvas);
          const QRect visible = QtRect(grid_.VisibleCellRect(column, row));
          uncovered -= visible;
          drawn += visible;
        }
      }
      painter.resetTransform();
      painter.setClipping(false);
    }
    for (const QRect& part : uncovered) painter.fillRect(part, Qt::black);
  }

  QRegion damage;
  for (const QRect& part : drawn) {
    const QRect pixels(part.topLeft() * scale_, part.size() * scale_);
    damage += pixels;
    wl_surface_damage_buffer(surface_, pixels.x(), pixels.y(), pixels.width(), pixels.height());
  }
  wl_surface_attach(surface_, WaylandShmBuffers::WlBufferOf(buffer), 0, 0);
  wl_surface_commit(surface_);
  buffers_->Committed(buffer, damage);
  client_.Flush();
}
