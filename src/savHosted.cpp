#include "savHosted.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/AutoSolve.h"
#include "engine/ShuffleBoard.h"
#include "forms/qt/QtDrawGrid.h"
#include "gui/BoardStep.h"
#include "gui/PictureTiles.h"
#include "linux/SignalWatcher.h"
#include "linux/XcbBlackWindow.h"
#include "linux/XcbBoardPainter.h"
#include "linux/XcbNative.h"
#include "savInit.h"
#include "savRun.h"
#include "settings/Settings.h"

TfrmHosted* frmHosted = nullptr;

namespace {

// The board's size on a screen: the grid of the full-screen saver, 360 x 460 pixels,
// for both board sizes.
constexpr QSize kBoardDesignSize(360, 460);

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

int SayNoHostWindow(xcb_window_t host) {
  std::fprintf(stderr, "varnok-puzzle: no window 0x%x on this display\n", host);
  return 2;
}

}  // namespace

TfrmHosted::TfrmHosted(std::uint32_t hostWindow, QSize hostSize, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus),
      hostWindow_(hostWindow),
      hostSize_(hostSize) {
  frmHosted = this;
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::NoFocus);

  DrawGrid1 = new QtDrawGrid(this);
  DrawGrid1->SetGridLineWidth(1);
  DrawGrid1->OnDrawCell = [this](int column, int row, const QRect& rect, QPainter& canvas) {
    DrawCell(column, row, rect, canvas);
  };
  resize(hostSize_);
  LayOutBoard();

  // The one-second count of the pause on the finished picture, as the saver's timer keeps it.
  auto* pauseTimer = new QTimer(this);
  pauseTimer->setInterval(1000);
  connect(pauseTimer, &QTimer::timeout, this, [] { CountPauseTick(Puzzle); });
  pauseTimer->start();
}

TfrmHosted::~TfrmHosted() {
  StopSaverThread();
  if (frmHosted == this) frmHosted = nullptr;
}

void TfrmHosted::AttachXDrawing() {
  XBoardDrawing drawing = AttachXBoardDrawing(
      *DrawGrid1, *this, [this](int column, int row) { return ShownPiece(column, row); });
  boardPainter_ = std::move(drawing.Painter);
  blackWindow_ = std::move(drawing.BlackWindow);
  if (!boardPainter_) return;
  boardPainter_->SetTiles(TileImages);
  // Nothing but the board ever shows here: black from the X background throughout.
  if (blackWindow_) blackWindow_->Update();
}

QPaintEngine* TfrmHosted::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void TfrmHosted::paintEvent(QPaintEvent*) {
  // The background fill is all there is to paint; with the black X background not even that.
}

void TfrmHosted::SetRandomSource(RandomSource* random) {
  random_ = random != nullptr ? random : &clockRandom_;
}

void TfrmHosted::StartSaverThread() {
  if (saverThread_ != nullptr) return;
  saverThread_ = TSaverThread::Run(this, [] {
    if (frmHosted != nullptr) frmHosted->AutoSolveStep();
  });
}

// The thread frees itself once it has ended: after the request it is never touched again.
void TfrmHosted::StopSaverThread() {
  if (saverThread_ != nullptr) saverThread_->Terminate();
  saverThread_ = nullptr;
}

// The grid at the largest scale, at most 1, at which the whole board fits the window.
void TfrmHosted::LayOutBoard() {
  const int n = Puzzle.BoardSize;
  const QSize design = DesignTileSize(n);
  scale_ = std::min({1.0, double(hostSize_.width()) / kBoardDesignSize.width(),
                     double(hostSize_.height()) / kBoardDesignSize.height()});
  cellSize_ = QSize(std::max(1, int(std::floor(design.width() * scale_))),
                    std::max(1, int(std::floor(design.height() * scale_))));
  DrawGrid1->SetColCount(n);
  DrawGrid1->SetRowCount(n);
  DrawGrid1->SetFixedCols(n - 1);
  DrawGrid1->SetFixedRows(n - 1);
  DrawGrid1->SetDefaultColWidth(cellSize_.width());
  DrawGrid1->SetDefaultRowHeight(cellSize_.height());
  DrawGrid1->resize(std::max(3, int(std::lround(kBoardDesignSize.width() * scale_))),
                    std::max(3, int(std::lround(kBoardDesignSize.height() * scale_))));
}

void TfrmHosted::LoadPictureTiles() {
  TileImages.clear();
  for (const QImage& tile : LoadPictureTileImages(Puzzle.PictureIndex, Puzzle.BoardSize, cellSize_))
    TileImages.push_back(QPixmap::fromImage(tile));
  if (boardPainter_) boardPainter_->SetTiles(TileImages);
}

void TfrmHosted::PlaceBoard() { PlaceGridAtRandom(*DrawGrid1, *random_, width(), height()); }

void TfrmHosted::NewPuzzle() {
  ShuffleBoard(Puzzle, *random_);
  LoadPictureTiles();
  PlaceBoard();
  DrawGrid1->update();
}

void TfrmHosted::HostResized(QSize size) {
  if (size == hostSize_ || size.isEmpty()) return;
  hostSize_ = size;
  resize(size);
  const QSize before = cellSize_;
  LayOutBoard();
  if (cellSize_ != before) LoadPictureTiles();
  PlaceBoard();
  update();
}

int TfrmHosted::ShownPiece(int column, int row) const {
  return ::ShownPiece(Puzzle, column, row, static_cast<int>(TileImages.size()));
}

void TfrmHosted::DrawCell(int column, int row, const QRect& rect, QPainter& canvas) {
  if (const int piece = ShownPiece(column, row); piece != 0)
    canvas.drawPixmap(rect.topLeft(), TileImages[piece - 1]);
  else
    canvas.fillRect(rect, Qt::black);
}

void TfrmHosted::AutoSolveStep() {
  RunSaverStep(Puzzle, *DrawGrid1, boardPainter_.get(), [this] { NewPuzzle(); });
}

bool TfrmHosted::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & ~0x80) {
    case XCB_CONFIGURE_NOTIFY: {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      if (configure->window == hostWindow_) HostResized(QSize(configure->width, configure->height));
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto* destroy = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
      if (destroy->window == hostWindow_) QCoreApplication::exit(0);
      break;
    }
    default:
      break;
  }
  return false;
}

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
  Puzzle = PuzzleState{};
  ReadSaverSettings(Puzzle);
  if (Hosted.Speed) Puzzle.StepDelay = StepDelayForSpeed(*Hosted.Speed);
  if (Hosted.BoardSize) Puzzle.BoardSize = *Hosted.BoardSize;
  Puzzle.PictureIndex = 0;
  Puzzle.AutoMode = true;
  Puzzle.ReplayStep = 0;
  Puzzle.SolvedTicks = 0;

  int exitCode = 0;
  // Made before our window and freed after it: our window is its child. Freeing it leaves
  // the host's X window as it is.
  const std::unique_ptr<QWindow> hostWindow(QWindow::fromWinId(host));
  {
    TfrmHosted form(host, QSize(geometry->width, geometry->height));
    form.NewPuzzle();
    // Our window becomes a child of the host's before it is ever shown.
    form.winId();
    form.windowHandle()->setParent(hostWindow.get());
    form.setGeometry(0, 0, geometry->width, geometry->height);
    form.AttachXDrawing();
    WatchWindowStructure(connection, host);
    application.installNativeEventFilter(&form);
    // A host destroyed since the first look sends no destruction event any more: our
    // window would stay as a window of its own. Never shown then.
    if (!IsDrawableWindow(connection, host)) {
      application.removeNativeEventFilter(&form);
      return SayNoHostWindow(host);
    }
    TSignalWatcher signalWatcher([](int) { QCoreApplication::exit(0); });

    form.show();
    form.StartSaverThread();
    exitCode = application.exec();
    application.removeNativeEventFilter(&form);
    form.StopSaverThread();
    TThread::TerminateAndWaitAll();
  }
  return exitCode;
}
