// Draws the same saver run twice on a real X server, once with the board drawn by the X
// server (XcbBoardPainter) and once painted by Qt (VARNOK_QT_PAINTING=1), and compares
// the screen after every step: the whole solve of one picture, the finished picture,
// the next puzzle at its new place, and cells uncovered by a window that goes away. In
// each run the screen after all those steps must also equal a full repaint of the same
// board. The window is the full-screen saver's, or the hosted window inside a host
// window of a given size in device pixels (as a screen-saver daemon or its preview pane
// makes one), at whatever scale the X server's Xft.dpi gives.
// Run by board_paths.sh on Xvfb: board_paths OUT_FOLDER full|hosted:WxH [near]
// With "near", two screens also count as alike where every differing pixel has its
// colour on the other screen within one pixel of it: the rounding of a fractional scale,
// where cells drawn one by one and all at once meet on shared device pixels.
// Exit codes: 0 same pixels, 1 a difference (both screens saved in OUT_FOLDER), 2 usage
// or set-up (no X drawing path where one was expected, a backing store in use).

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/AutoSolve.h"
#include "forms/Screen.h"
#include "qt/QtDrawGrid.h"
#include "qt/QtForms.h"
#include "linux/HostedMode.h"
#include "linux/XBoardDrawing.h"
#include "linux/XcbNative.h"
#include "SaverBoard.h"
#include "savHosted.h"
#include "savRun.h"
#include "BoardRun.h"

namespace {

QImage GrabScreen() {
  QCoreApplication::processEvents();
  // The grab is a request answered after everything sent before it has been drawn. It
  // has the screen's device pixels.
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

struct Shot {
  QString what;
  QSize size;
  QByteArray pixels;  // compressed: a run keeps some 320 screens
};

QImage ImageOf(const Shot& shot) {
  const QByteArray pixels = qUncompress(shot.pixels);
  return QImage(reinterpret_cast<const uchar*>(pixels.constData()), shot.size.width(), shot.size.height(),
                QImage::Format_RGB32)
      .copy();
}

struct Run {
  std::vector<Shot> shots;
  bool drawnByX = false;
  bool backingStoreUsed = false;
  const char* setUpFault = nullptr;  // what did not come about in time, if anything
};

// Counts the exposes the X server sends to windows other than `ignored`.
class ExposeCounter final : public QObject {
 public:
  explicit ExposeCounter(const QWindow* ignored) : ignored_(ignored) { qApp->installEventFilter(this); }
  ~ExposeCounter() override { qApp->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::Expose && target != ignored_ && qobject_cast<QWindow*>(target) != nullptr) ++count_;
    return false;
  }

 private:
  const QWindow* ignored_;
  int count_ = 0;
};

bool Exposed(const QWidget& widget) { return widget.windowHandle() != nullptr && widget.windowHandle()->isExposed(); }

void Keep(Run& run, const QString& what) {
  const QImage screen = GrabScreen();
  run.shots.push_back({what, screen.size(),
                       qCompress(QByteArray(reinterpret_cast<const char*>(screen.constBits()),
                                            static_cast<int>(screen.sizeInBytes())),
                                 1)});
}

// Pixels of `a` that differ from `b`; with `near`, only those whose colour `b` has
// nowhere within one pixel of them.
long Differing(const QImage& a, const QImage& b, bool near) {
  if (a.size() != b.size()) return -1;
  long count = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    if (std::memcmp(rowA, rowB, static_cast<size_t>(a.width()) * sizeof(QRgb)) == 0) continue;
    for (int x = 0; x < a.width(); ++x) {
      if (rowA[x] == rowB[x]) continue;
      bool found = false;
      for (int dy = -1; near && !found && dy <= 1; ++dy) {
        if (y + dy < 0 || y + dy >= b.height()) continue;
        const auto* row = reinterpret_cast<const QRgb*>(b.constScanLine(y + dy));
        for (int dx = -1; !found && dx <= 1; ++dx)
          found = x + dx >= 0 && x + dx < b.width() && row[x + dx] == rowA[x];
      }
      count += found ? 0 : 1;
    }
  }
  return count;
}

// The window under test and the steps of its saver run.
struct Saver {
  TForm* form = nullptr;
  TDrawGrid* grid = nullptr;
  QWidget* window = nullptr;
  std::function<void()> step;
  std::function<void()> pauseTick;
};

// A host window of `size` device pixels at the top left of the screen, black, as a
// daemon makes one; destroyed with this object.
class HostWindow {
 public:
  explicit HostWindow(QSize size) : connection_(X11Connection()) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t values[] = {screen->black_pixel, 1};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0,
                      static_cast<uint16_t>(size.width()), static_cast<uint16_t>(size.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
  }
  ~HostWindow() {
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
  }
  xcb_window_t Id() const { return window_; }

 private:
  xcb_connection_t* connection_;
  xcb_window_t window_ = 0;
};

// Runs the saver in `saver` by hand and keeps a screen after every step.
void StepThrough(Run& run, Saver& saver) {
  Puzzle.PuzzleActive = true;
  run.drawnByX = static_cast<QtDrawGrid*>(QtWidgetOf(*saver.grid))->NativePainting();
  // Shown, however slow the machine; then its paints.
  if (!SettleUntil([&] { return Exposed(*saver.window); })) {
    run.setUpFault = "the saver's window was not shown in 30 s";
    return;
  }
  Settle();
  Keep(run, QStringLiteral("first board"));

  int step = 0;
  for (; Puzzle.ReplayStep < kHistoryLength; ++step) {
    saver.step();
    Keep(run, QStringLiteral("step %1").arg(step + 1));
  }
  saver.step();  // the last tile
  Keep(run, QStringLiteral("finished picture"));
  for (int tick = 0; tick < kPauseTicks; ++tick) saver.pauseTick();
  saver.step();  // the next puzzle, at a new place
  Settle();
  Keep(run, QStringLiteral("next puzzle"));
  for (int i = 0; i < 5; ++i) {
    saver.step();
    Keep(run, QStringLiteral("next puzzle, step %1").arg(i + 1));
  }
  // The same board drawn whole: the window and the grid repainted all over.
  saver.form->Invalidate();
  saver.grid->Invalidate();
  Settle();
  Keep(run, QStringLiteral("full repaint"));

  // A window over the board goes away: the server exposes what it covered.
  const QRect board = QtWidgetOf(*saver.grid)->geometry();
  QWidget cover(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
  cover.setGeometry(board.x() + board.width() / 8, board.y() + board.height() / 8, board.width() / 2,
                    board.height() / 2);
  QPalette white;
  white.setColor(QPalette::Window, Qt::white);
  cover.setPalette(white);
  cover.setAutoFillBackground(true);
  cover.show();
  if (!SettleUntil([&] { return Exposed(cover); })) {
    run.setUpFault = "the covering window was not shown in 30 s";
    return;
  }
  Settle();
  {
    // What it covered comes back with the exposes the server sends once it has gone.
    const ExposeCounter exposes(cover.windowHandle());
    cover.hide();
    if (!SettleUntil([&] { return exposes.Count() > 0; })) {
      run.setUpFault = "nothing was exposed in 30 s when the covering window went";
      return;
    }
    Settle();
  }
  Keep(run, QStringLiteral("uncovered"));

  const QBackingStore* store = saver.window->backingStore();
  run.backingStoreUsed = store != nullptr && !store->size().isEmpty();
  saver.window->hide();
}

Run DrawFullScreenRun() {
  FixedRandom random;
  Run run;
  TfrmFullScreen form;
  form.SetRandomSource(&random);
  form.FormCreate(Screen().Primary);
  form.Timer1->SetEnabled(false);  // the pause ticks are given by hand, at the same steps in both runs
  const XBoardDrawing drawing(form, *form.DrawGrid1);  // as the saver attaches it
  QWidget* window = QtWidgetOf(form);
  Puzzle.PuzzleActive = false;  // the saver thread's steps change nothing: this test steps
  window->show();
  TThread::TerminateAndWaitAll();
  form.SaverThread = nullptr;
  Saver saver{&form, form.DrawGrid1, window, [&form] { form.AutoSolveStep(); }, [&form] { form.Timer1Timer(); }};
  StepThrough(run, saver);
  return run;
}

Run DrawHostedRun(QSize hostSize) {
  FixedRandom random;
  Run run;
  StartSaverPuzzle(Puzzle);
  Puzzle.BoardSize = 5;
  const HostWindow host(hostSize);
  THostedWindow hosted(host.Id(), hostSize.width(), hostSize.height(), &random);  // no saver thread
  TfrmHosted& form = hosted.Form();
  form.Timer1->SetEnabled(false);
  hosted.Window().show();
  Saver saver{&form, form.DrawGrid1, &hosted.Window(), [&form] { form.AutoSolveStep(); },
              [] { CountPauseTick(Puzzle); }};
  StepThrough(run, saver);
  return run;
}

Run DrawRun(bool byX, const QSize& hostSize) {
  if (byX)
    qunsetenv("VARNOK_QT_PAINTING");
  else
    qputenv("VARNOK_QT_PAINTING", "1");
  return hostSize.isEmpty() ? DrawFullScreenRun() : DrawHostedRun(hostSize);
}

void Save(const Shot& shot, const QString& path) { ImageOf(shot).save(path); }

// The shot named `what` in `run`.
const Shot* Find(const Run& run, const QString& what) {
  for (const Shot& shot : run.shots)
    if (shot.what == what) return &shot;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: board_paths OUT_FOLDER full|hosted:WxH [near]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QString form = QString::fromLocal8Bit(argv[2]);
  const bool near = argc > 3 && std::strcmp(argv[3], "near") == 0;
  QSize hostSize;
  if (form.startsWith(QStringLiteral("hosted:"))) {
    const QStringList size = form.mid(7).split(QLatin1Char('x'));
    if (size.size() == 2) hostSize = QSize(size[0].toInt(), size[1].toInt());
    if (hostSize.isEmpty()) {
      std::fprintf(stderr, "no host size in \"%s\"\n", qPrintable(form));
      return 2;
    }
  } else if (form != QStringLiteral("full")) {
    std::fprintf(stderr, "usage: board_paths OUT_FOLDER full|hosted:WxH [near]\n");
    return 2;
  }
  std::printf("device pixel ratio %.2f\n", QGuiApplication::primaryScreen()->devicePixelRatio());

  const Run byX = DrawRun(true, hostSize);
  const Run byQt = byX.setUpFault == nullptr ? DrawRun(false, hostSize) : Run{};
  for (const Run* run : {&byX, &byQt}) {
    if (run->setUpFault == nullptr) continue;
    std::fprintf(stderr, "%s\n", run->setUpFault);
    return 2;
  }
  if (!byX.drawnByX || byQt.drawnByX) {
    std::fprintf(stderr, "the X drawing path was %s\n", byX.drawnByX ? "used in the Qt run" : "not used");
    return 2;
  }
  if (byX.backingStoreUsed || !byQt.backingStoreUsed) {
    std::fprintf(stderr, "backing store: %s in the X run, %s in the Qt run\n", byX.backingStoreUsed ? "used" : "unused",
                 byQt.backingStoreUsed ? "used" : "unused");
    return 2;
  }
  if (byX.shots.size() != byQt.shots.size()) {
    std::fprintf(stderr, "runs of %zu and %zu screens\n", byX.shots.size(), byQt.shots.size());
    return 1;
  }
  auto differ = [&](const Shot& a, const Shot& b, const QString& nameA, const QString& nameB) {
    if (a.size == b.size && a.pixels == b.pixels) return false;
    const QImage imageA = ImageOf(a), imageB = ImageOf(b);
    const long exact = Differing(imageA, imageB, false);
    if (exact == 0) return false;
    const long left = near ? Differing(imageA, imageB, true) + Differing(imageB, imageA, true) : exact;
    if (left == 0) return false;
    std::fprintf(stderr, "%s and %s differ in %ld pixels (%ld beyond one pixel's rounding)\n", qPrintable(nameA),
                 qPrintable(nameB), exact, near ? left : exact);
    imageA.save(out + QStringLiteral("/a.png"));
    imageB.save(out + QStringLiteral("/b.png"));
    return true;
  };
  long sameExactly = 0;
  for (size_t i = 0; i < byX.shots.size(); ++i) {
    const QString what = byX.shots[i].what;
    if (differ(byX.shots[i], byQt.shots[i], QStringLiteral("X server's \"%1\"").arg(what),
               QStringLiteral("Qt's \"%1\"").arg(what)))
      return 1;
    sameExactly += byX.shots[i].pixels == byQt.shots[i].pixels;
  }
  // In each run: the screen after the steps and the full repaint of the same board.
  for (const Run* run : {&byX, &byQt}) {
    const QString path = run == &byX ? QStringLiteral("X server's") : QStringLiteral("Qt's");
    const Shot* stepped = Find(*run, QStringLiteral("next puzzle, step 5"));
    const Shot* whole = Find(*run, QStringLiteral("full repaint"));
    if (stepped == nullptr || whole == nullptr) return 2;
    if (differ(*stepped, *whole, path + QStringLiteral(" screen after the steps"), path + QStringLiteral(" full repaint")))
      return 1;
    std::printf("%s screen after the steps equals its full repaint %s\n", qPrintable(path),
                stepped->pixels == whole->pixels ? "pixel for pixel" : "within one pixel's rounding");
  }
  Save(byX.shots.front(), out + QStringLiteral("/first.png"));
  Save(*Find(byX, QStringLiteral("next puzzle, step 5")), out + QStringLiteral("/stepped.png"));
  Save(byX.shots.back(), out + QStringLiteral("/uncovered.png"));
  std::printf("%zu screens alike (%ld of them pixel for pixel)\n", byX.shots.size(), sameExactly);
  return 0;
}
