/*
 * Keeps a surface black in two layers: one issues the Wayland requests, the other listens to a
 * window's Qt events and decides when. An expose brings the surface, a resize the new size, and a
 * hide or the surface's destruction ends the display. viewport_ being non-null is the record that
 * black is shown; surface_ and size_ in the lower layer count only while it is.
 */
#include "linux/WaylandBlackWindow.h"

#include <QPlatformSurfaceEvent>

#include <wayland-client.h>

#include "linux/WaylandClient.h"
#include "linux/WaylandShmBuffers.h"
#include "viewporter-client-protocol.h"

WaylandBlackWindow::WaylandBlackWindow(WaylandClient& client)
    : client_(client), black_(std::make_unique<WaylandSolidBuffer>(client, 0x000000)) {}

WaylandBlackWindow::~WaylandBlackWindow() = default;

bool WaylandBlackWindow::Usable() const { return black_->Get() != nullptr; }

void WaylandBlackWindow::Show(wl_surface* surface, QSize size) {
  // An empty size must not reach wp_viewport_set_destination: zero or negative sizes are a
  // protocol error there, which ends the whole connection, Qt's included.
  if (black_->Get() == nullptr || surface == nullptr || size.isEmpty()) return;
  if (viewport_ != nullptr && surface_ == surface && size_ == size) return;  // shown so already
  // A surface may have only one viewport at a time, so a resize on the same surface reuses it;
  // asking for a second is a protocol error.
  if (viewport_ == nullptr || surface_ != surface) {
    if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
    viewport_ = wp_viewporter_get_viewport(client_.Viewporter(), surface);
    surface_ = surface;
  }
  size_ = size;
  wp_viewport_set_destination(viewport_, size.width(), size.height());
  // The one pixel is the whole buffer: a scale other than 1 would not divide it.
  wl_surface_set_buffer_scale(surface_, 1);
  wl_surface_attach(surface_, black_->Get(), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
  wl_surface_commit(surface_);
  client_.Flush();
}

void WaylandBlackWindow::Commit() {
  if (viewport_ == nullptr) return;
  wl_surface_commit(surface_);
  client_.Flush();
}

void WaylandBlackWindow::Hide(int qtScale, bool surfaceAlive) {
  if (viewport_ == nullptr) return;
  // Without the viewport the surface takes its size from Qt's next buffer again.
  wp_viewport_destroy(viewport_);
  // With the surface gone, surface_ dangles and must not be sent a request; the viewport is an
  // object of its own and is destroyed either way.
  if (surfaceAlive) wl_surface_set_buffer_scale(surface_, qtScale);
  viewport_ = nullptr;
  surface_ = nullptr;
  client_.Flush();
}

std::unique_ptr<WaylandBlackCover> WaylandBlackCover::Attach(QWidget* window) {
  if (window == nullptr || !window->isWindow()) return nullptr;
  std::shared_ptr<WaylandClient> client = WaylandClient::Shared();
  if (!client) return nullptr;
  std::unique_ptr<WaylandBlackCover> cover(new WaylandBlackCover(window, std::move(client)));
  // Checked before TakeOver(), so that a failed attach leaves the window's attributes as they
  // were.
  if (!cover->black_.Usable()) return nullptr;
  cover->TakeOver();
  return cover;
}

WaylandBlackCover::WaylandBlackCover(QWidget* window, std::shared_ptr<WaylandClient> client)
    : window_(window), client_(std::move(client)), black_(*client_) {}

void WaylandBlackCover::TakeOver() {
  QWidget* window = window_;
  window->setAttribute(Qt::WA_PaintOnScreen);
  window->setAttribute(Qt::WA_NoSystemBackground);
  window->setAttribute(Qt::WA_OpaquePaintEvent);
  window->setAutoFillBackground(false);
  // Forces the native window into being, so that windowHandle() has something to return before the
  // first show.
  window->winId();
  handle_ = window->windowHandle();
  window->installEventFilter(this);
  if (handle_) handle_->installEventFilter(this);
}

WaylandBlackCover::~WaylandBlackCover() {
  if (window_) window_->removeEventFilter(this);
  if (handle_) handle_->removeEventFilter(this);
  black_.Hide(1, false);
}

void WaylandBlackCover::Show() {
  // A resize before the first expose ends here; the expose then reads the current size itself.
  if (!window_ || surface_ == nullptr) return;
  black_.Show(surface_, window_->size());
  // Also after an expose that changed nothing here: Qt acknowledged a configure of the
  // compositor's before it, which takes effect with this commit.
  black_.Commit();
}

bool WaylandBlackCover::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == window_ && type == QEvent::Resize) {
    Show();
  } else if (watched == handle_ && type == QEvent::Expose && handle_->isExposed()) {
    wl_surface* surface = WaylandClient::SurfaceOf(handle_);
    if (surface != surface_) {
      black_.Hide(1, false);
      surface_ = surface;
    }
    Show();
  } else if (watched == handle_ &&
             (type == QEvent::Hide ||
              (type == QEvent::PlatformSurface && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                                      QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed))) {
    black_.Hide(1, false);
    surface_ = nullptr;
  }
  return false;
}
