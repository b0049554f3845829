#include "linux/WaylandBoardDrawing.h"

#include <QChildEvent>
#include <QEvent>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "forms/Forms.h"
#include "forms/Grids.h"
#include "linux/WaylandBlackWindow.h"
#include "linux/WaylandBoardPainter.h"
#include "linux/WaylandClient.h"
#include "linux/WaylandNoScanOut.h"

// What the drawing needs to hear of the window: its exposes and the end of its surface,
// its size, and its children showing or hiding.
class WaylandBoardDrawing::Watch final : public QObject {
 public:
  Watch(WaylandBoardDrawing& owner, QWidget& window) : owner_(owner), window_(&window) {
    window.installEventFilter(this);
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      child->installEventFilter(this);
    if (QWindow* handle = window.windowHandle()) handle->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == window_) {
      if (type == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) child->installEventFilter(this);
      } else if (type == QEvent::Resize) {
        owner_.Update();
      }
    } else if (window_ && watched == window_->windowHandle()) {
      if (type == QEvent::Expose && window_->windowHandle()->isExposed())
        owner_.SurfaceExposed();
      else if (type == QEvent::Hide)
        owner_.SurfaceGoing();
      else if (type == QEvent::PlatformSurface &&
               static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                   QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        owner_.SurfaceGoing();
    } else if (type == QEvent::Show || type == QEvent::Hide) {
      // A child of the window: before its first paint, the window goes back to Qt.
      owner_.Update();
    }
    return false;
  }

 private:
  WaylandBoardDrawing& owner_;
  QPointer<QWidget> window_;
};

WaylandBoardDrawing::WaylandBoardDrawing(TForm& window, TDrawGrid& grid)
    : form_(window), window_(QtWidgetOf(window)), grid_(QtWidgetOf(grid)), client_(WaylandClient::Shared()) {
  if (!client_ || !window_ || !grid_) {
    client_.reset();
    return;
  }
  black_ = std::make_unique<WaylandBlackWindow>(*client_);
  if (!black_->Usable()) {
    black_.reset();
    client_.reset();
    return;
  }
  painter_ = std::make_unique<WaylandBoardPainter>(*client_, grid);
  noScanOut_ = std::make_unique<WaylandNoScanOut>(*client_);
  window_->winId();  // its QWindow, to watch for exposes
  watch_ = std::make_unique<Watch>(*this, *window_);
  SetQtWindowPainter(form_, this);
}

WaylandBoardDrawing::~WaylandBoardDrawing() {
  if (!client_) return;
  SetQtWindowPainter(form_, nullptr);
  watch_.reset();
  HandBack(surface_ != nullptr);
  noScanOut_.reset();
  painter_.reset();
  black_.reset();
  client_->Flush();
}

bool WaylandBoardDrawing::Drawing() const { return black_ && black_->Shown(); }

bool WaylandBoardDrawing::OnlyBoardShows() const {
  if (!window_ || !window_->isVisible()) return false;
  const qreal ratio = window_->devicePixelRatioF();
  if (ratio < 1 || ratio != std::floor(ratio)) return false;
  const QRect inside = window_->rect();
  for (const QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == grid_ || child->isWindow() || child->isHidden()) continue;
    if (child->geometry().intersects(inside)) return false;
  }
  return true;
}

void WaylandBoardDrawing::Update() {
  if (!client_ || surface_ == nullptr) return;
  if (OnlyBoardShows()) Take(surface_);
  else HandBack(true);
}

void WaylandBoardDrawing::Take(wl_surface* surface) {
  const QSize size = window_->size();
  if (!Drawing()) {
    // Qt paints nothing of the window from now on, not even into its backing store.
    window_->setAttribute(Qt::WA_PaintOnScreen, true);
    window_->setAttribute(Qt::WA_NoSystemBackground, true);
    window_->setAttribute(Qt::WA_OpaquePaintEvent, true);
    const int scale = static_cast<int>(window_->devicePixelRatioF());
    painter_->Show(surface, scale, [this] { black_->Commit(); });
  }
  // The board's sub-surface shows with this commit of the window's surface.
  black_->Show(surface, size);
}

void WaylandBoardDrawing::HandBack(bool surfaceAlive) {
  if (!Drawing()) return;
  painter_->Hide();
  black_->Hide(static_cast<int>(std::lround(window_ ? window_->devicePixelRatioF() : 1.0)), surfaceAlive);
  if (!window_) return;
  window_->setAttribute(Qt::WA_PaintOnScreen, false);
  window_->setAttribute(Qt::WA_NoSystemBackground, false);
  window_->setAttribute(Qt::WA_OpaquePaintEvent, false);
  window_->update();
}

void WaylandBoardDrawing::SurfaceExposed() {
  wl_surface* surface = WaylandClient::SurfaceOf(window_ ? window_->windowHandle() : nullptr);
  if (surface == nullptr) return;
  if (surface != surface_) {
    HandBack(false);
    surface_ = surface;
  }
  noScanOut_->Attach(surface);
  const bool drawing = Drawing();
  Update();
  // Qt acknowledged a configure of the compositor's before this expose; the
  // acknowledgement takes effect with the surface's next commit, which Qt would make
  // with its next paint. Here that commit is ours, and the compositor (sway) waits for it.
  if (drawing && Drawing()) black_->Commit();
}

void WaylandBoardDrawing::SurfaceGoing() {
  HandBack(false);
  noScanOut_->Detach();
  surface_ = nullptr;
}
