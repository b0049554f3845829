#include "linux/MonitorCovers.h"

#include <QGuiApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <memory>

#include "forms/Forms.h"
#include "qt/QtForms.h"
#include "linux/CursorOnEnter.h"
#include "linux/WaylandBlackWindow.h"

namespace {

// On X11 the covers stand where they are put, outside the window manager's care: a
// compositor running X programs (Xwayland) places a managed window on its focused output
// whatever place it asks for, and made full screen there it would hide the board.
Qt::WindowFlags CoverFlags() {
  Qt::WindowFlags flags = Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  if (QGuiApplication::platformName() == QLatin1String("xcb")) flags |= Qt::X11BypassWindowManagerHint;
  return flags;
}

}  // namespace

TMonitorCover::TMonitorCover(QScreen* screen, TForm& form)
    : QWidget(nullptr, CoverFlags()), screen_(screen), form_(form) {
  setWindowTitle(QString::fromStdString(form.Caption()));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
  setAutoFillBackground(true);
  setCursor(Qt::BlankCursor);
  KeepCursorOnEnter(this);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  // Belongs to the saver window: it does not keep the program running once that closes.
  winId();
  windowHandle()->setTransientParent(QtWidgetOf(form)->windowHandle());
  connect(screen, &QScreen::geometryChanged, this, &TMonitorCover::FollowScreen);
  // On Wayland the black is a one-pixel buffer stretched over the monitor.
  black_ = WaylandBlackCover::Attach(this);
}

TMonitorCover::~TMonitorCover() = default;

QPaintEngine* TMonitorCover::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void TMonitorCover::FollowScreen() {
  if (windowHandle() != nullptr) windowHandle()->setScreen(screen_);
  setGeometry(screen_->geometry());
  showFullScreen();
  raise();
}

QPoint TMonitorCover::FormPoint(const QPoint& global) const {
  return QtWidgetOf(form_)->mapFromGlobal(global);
}

// The pointer's place in the saver window's coordinates: one coordinate space for the
// recorded position, whichever monitor the pointer is over.
void TMonitorCover::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = FormPoint(event->globalPosition().toPoint());
  if (form_.OnMouseMove)
    form_.OnMouseMove(QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
}

// The pointer coming over from another window is a move. X11 reports one itself; Wayland
// reports only the entry, at the new place.
void TMonitorCover::enterEvent(QEnterEvent* event) {
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return;
  const QPoint at = FormPoint(event->globalPosition().toPoint());
  if (form_.OnMouseMove) form_.OnMouseMove(QtShiftState(event->modifiers(), Qt::NoButton), at.x(), at.y());
}

void TMonitorCover::mousePressEvent(QMouseEvent* event) {
  const QPoint at = FormPoint(event->globalPosition().toPoint());
  if (form_.OnMouseDown)
    form_.OnMouseDown(QtMouseButton(event->button()),
                      QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
}

void TMonitorCover::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = FormPoint(event->globalPosition().toPoint());
  if (form_.OnMouseUp)
    form_.OnMouseUp(QtMouseButton(event->button()),
                    QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
}

// A window manager may give a cover the keyboard: the keys still mean what they mean to
// the saver window.
void TMonitorCover::keyReleaseEvent(QKeyEvent* event) {
  std::unique_ptr<QEvent> copy(event->clone());
  QCoreApplication::sendEvent(QtWidgetOf(form_), copy.get());
}

TOtherMonitorCovers::TOtherMonitorCovers(TForm& form) : form_(form) {
  QtWidgetOf(form_)->installEventFilter(this);
  connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { CoverScreens(); });
  connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TOtherMonitorCovers::RemoveScreen);
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { CoverScreens(); });
  CoverScreens();
}

TOtherMonitorCovers::~TOtherMonitorCovers() {
  if (QWidget* window = QtWidgetOf(form_)) window->removeEventFilter(this);
}

void TOtherMonitorCovers::CoverScreens() {
  if (!active_) return;
  QScreen* primary = QGuiApplication::primaryScreen();
  covers_.erase(primary);
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen == primary || covers_.count(screen) != 0) continue;
    auto cover = std::make_unique<TMonitorCover>(screen, form_);
    cover->FollowScreen();
    covers_.emplace(screen, std::move(cover));
  }
}

void TOtherMonitorCovers::RemoveScreen(QScreen* screen) { covers_.erase(screen); }

// When the saver window goes, the covers go from the screen at once.
bool TOtherMonitorCovers::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QtWidgetOf(form_) && event->type() == QEvent::Hide) {
    active_ = false;
    for (auto& [screen, cover] : covers_) {
      cover->hide();
      hidden_.push_back(std::move(cover));
    }
    covers_.clear();
  }
  return false;
}
